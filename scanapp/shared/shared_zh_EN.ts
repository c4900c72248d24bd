<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_EN">
<context>
    <name>SchemeSelection</name>
    <message>
        <location filename="SchemeSelection.cpp" line="10"/>
        <source>default scheme</source>
        <translation>Default scheme</translation>
    </message>
</context>
<context>
    <name>OutputFormats</name>
    <message>
        <source>JPG - JPEG / JFIF</source>
        <translation>JPG - JPEG / JFIF</translation>
    </message>
    <message>
        <source>BMP - Windows Bitmap</source>
        <translation>BMP - Windows Bitmap</translation>
    </message>
    <message>
        <source>PNG - Portable Network Graphics</source>
        <translation>PNG - Portable Network Graphics</translation>
    </message>
    <message>
        <source>PPM - Portable PixMap</source>
        <translation>PPM - Portable PixMap</translation>
    </message>
    <message>
        <source>PGM - Portable GreyMap</source>
        <translation>PGM - Portable GreyMap</translation>
    </message>
    <message>
        <source>PBM - Portable BitMap</source>
        <translation>PBM - Portable BitMap</translation>
    </message>
    <message>
        <source>TIF - TIFF Revision 6</source>
        <translation>TIF - TIFF Revision 6</translation>
    </message>
    <message>
        <source>PDF - Portable Document Format</source>
        <translation>PDF - Portable Document Format</translation>
    </message>
    <message>
        <source>OFD - Open Fixed-layout Document</source>
        <translation>OFD - Open Fixed-layout Document</translation>
    </message>
    <message>
        <source>GIF - Graphics Interchange Format</source>
        <translation>GIF - Graphics Interchange Format</translation>
    </message>
    <message>
        <source>OCR-&gt;PDF - Portable Document Format</source>
        <translation>OCR-&gt;PDF - Portable Document Format</translation>
    </message>
    <message>
        <source>OCR-&gt;OFD - Open Fixed-layout Document</source>
        <translation>OCR-&gt;OFD - Open Fixed-layout Document</translation>
    </message>
    <message>
        <source>OCR-&gt;RTF - Rich Text Format</source>
        <translation>OCR-&gt;RTF - Rich Text Format</translation>
    </message>
</context>
</TS>
