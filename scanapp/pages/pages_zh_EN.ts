<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>PageCommands</name>
    <message>
        <source>tips</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>unsupported file format</source>
        <translation>Drag and drop only supports jpg, bmp, png, pnm, tif/tiff, gif, pdf and ofd format</translation>
    </message>
    <message>
        <source>Question</source>
        <extracomment>%1 is the number of scanned pages closed without having been saved</extracomment>
        <translation>Ask</translation>
    </message>
    <message>
        <source>file have been loaded</source>
        <translation>File loaded!</translation>
    </message>
    <message>
        <source>file have been loaded, do you want to move to end?</source>
        <translation>File loaded; move it to the end?</translation>
    </message>
    <message>
        <source>file have been loaded, do you want to move to specified location?</source>
        <translation>File loaded; move it to the specified location?</translation>
    </message>
    <message>
        <source>some files have been loaded, do you want to move to end?</source>
        <translation>A file is loaded; move it to the end?</translation>
    </message>
    <message>
        <source>some files have been loaded, do you want to move to specified location?</source>
        <translation>A file is loaded; move it to the specified location?</translation>
    </message>
    <message>
        <source>Scanned pages not saved: %1.
Once closed, they are deleted when the program ends. Close them?</source>
        <translation>Scanned pages not saved: %1.
Once closed, they are deleted when the program ends. Close them?</translation>
    </message>
    <message>
        <source>Are you sure to delete selected file?</source>
        <translation>Are you sure to delete the selected file completely?</translation>
    </message>
    <message>
        <source>the file is protected against deletion</source>
        <translation>the file is protected against deletion</translation>
    </message>
    <message>
        <source>the folder does not allow deleting its files</source>
        <translation>the folder does not allow deleting its files</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>the file is in use</source>
        <translation>the file is in use</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>These files could not be deleted and stay in the list:</source>
        <translation>These files could not be deleted and stay in the list:</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>and %1 more</translation>
    </message>
</context>
</TS>
