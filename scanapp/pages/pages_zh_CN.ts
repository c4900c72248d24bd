<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>PageCommands</name>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>unsupported file format</source>
        <translation>拖拽仅支持jpg、bmp、png、pnm、tif/tiff、gif、pdf和ofd格式</translation>
    </message>
    <message>
        <source>Question</source>
        <extracomment>%1 is the number of scanned pages closed without having been saved</extracomment>
        <translation>询问</translation>
    </message>
    <message>
        <source>file have been loaded</source>
        <translation>文件已经加载！</translation>
    </message>
    <message>
        <source>file have been loaded, do you want to move to end?</source>
        <translation>文件已经加载，是否将其移动到末尾？</translation>
    </message>
    <message>
        <source>file have been loaded, do you want to move to specified location?</source>
        <translation>文件已经加载，是否将其移动到指定位置？</translation>
    </message>
    <message>
        <source>some files have been loaded, do you want to move to end?</source>
        <translation>有文件已经加载，是否将其移动到末尾？</translation>
    </message>
    <message>
        <source>some files have been loaded, do you want to move to specified location?</source>
        <translation>有文件已经加载，是否将其移动到指定位置？</translation>
    </message>
    <message>
        <source>Scanned pages not saved: %1.
Once closed, they are deleted when the program ends. Close them?</source>
        <translation>未保存的扫描页：%1 页。
关闭后，它们将在程序退出时被删除。确定关闭吗？</translation>
    </message>
    <message>
        <source>Are you sure to delete selected file?</source>
        <translation>您确定彻底删除选中项文件？</translation>
    </message>
    <message>
        <source>the file is protected against deletion</source>
        <translation>文件受保护，不能删除</translation>
    </message>
    <message>
        <source>the folder does not allow deleting its files</source>
        <translation>所在文件夹不允许删除其中的文件</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>磁盘为只读</translation>
    </message>
    <message>
        <source>the file is in use</source>
        <translation>文件正在使用中</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>These files could not be deleted and stay in the list:</source>
        <translation>以下文件无法删除，仍保留在列表中：</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>另有 %1 个</translation>
    </message>
</context>
</TS>
