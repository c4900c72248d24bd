<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Dialog_FullScreen</name>
    <message>
        <source>Full Screen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>Exit fullscreen</source>
        <translation>按ESC退出全屏</translation>
    </message>
</context>
<context>
    <name>Dialog_ImageInfo</name>
    <message>
        <source>Image information</source>
        <translation>图像信息</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图像</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
</context>
<context>
    <name>Dialog_MoveTo</name>
    <message>
        <source>move to</source>
        <translation>移动到</translation>
    </message>
    <message>
        <source>target index: </source>
        <translation>目标位置：</translation>
    </message>
</context>
<context>
    <name>Dialog_OpenImageIndex</name>
    <message>
        <source>Open Page</source>
        <translation>打开页面</translation>
    </message>
    <message>
        <source>pageIndex:</source>
        <translation>页码：</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>Widget_Imgproc_SideBar</name>
    <message>
        <source>Form</source>
        <translation>图像处理</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>对比度</translation>
    </message>
    <message>
        <source>Gamma correction</source>
        <translation>伽马校正</translation>
    </message>
    <message>
        <source>Enhance Text</source>
        <translation>文字增强</translation>
    </message>
    <message>
        <source>Restore defaults</source>
        <translation>恢复默认</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
</TS>
