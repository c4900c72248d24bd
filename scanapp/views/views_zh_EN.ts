<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Dialog_FullScreen</name>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Exit fullscreen</source>
        <translation>Press ESC to exit full screen</translation>
    </message>
</context>
<context>
    <name>Dialog_ImageInfo</name>
    <message>
        <source>Image information</source>
        <translation>Image Information</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>Dialog_MoveTo</name>
    <message>
        <source>move to</source>
        <translation>Move To</translation>
    </message>
    <message>
        <source>target index: </source>
        <translation>Target position: </translation>
    </message>
</context>
<context>
    <name>Dialog_OpenImageIndex</name>
    <message>
        <source>Open Page</source>
        <translation>Open Page</translation>
    </message>
    <message>
        <source>pageIndex:</source>
        <translation>Page:</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Widget_Imgproc_SideBar</name>
    <message>
        <source>Form</source>
        <translation>Image Processing</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>Gamma correction</source>
        <translation>Gamma correction</translation>
    </message>
    <message>
        <source>Enhance Text</source>
        <translation>Enhance Text</translation>
    </message>
    <message>
        <source>Restore defaults</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
