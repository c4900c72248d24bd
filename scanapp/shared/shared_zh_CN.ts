<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>SchemeSelection</name>
    <message>
        <location filename="SchemeSelection.cpp" line="10"/>
        <source>default scheme</source>
        <translation>默认配置方案</translation>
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
        <translation>BMP - Windows 位图</translation>
    </message>
    <message>
        <source>PNG - Portable Network Graphics</source>
        <translation>PNG - 便携式网络图形</translation>
    </message>
    <message>
        <source>PPM - Portable PixMap</source>
        <translation>PPM - 便携式像素图</translation>
    </message>
    <message>
        <source>PGM - Portable GreyMap</source>
        <translation>PGM - 便携式灰度图</translation>
    </message>
    <message>
        <source>PBM - Portable BitMap</source>
        <translation>PBM - 便携式位图</translation>
    </message>
    <message>
        <source>TIF - TIFF Revision 6</source>
        <translation>TIF - TIFF 第6版</translation>
    </message>
    <message>
        <source>PDF - Portable Document Format</source>
        <translation>PDF - 便携式文档格式</translation>
    </message>
    <message>
        <source>OFD - Open Fixed-layout Document</source>
        <translation>OFD - 开放版式文档</translation>
    </message>
    <message>
        <source>GIF - Graphics Interchange Format</source>
        <translation>GIF - 图形交换格式</translation>
    </message>
    <message>
        <source>OCR-&gt;PDF - Portable Document Format</source>
        <translation>OCR-&gt;PDF - 便携式文档格式</translation>
    </message>
    <message>
        <source>OCR-&gt;OFD - Open Fixed-layout Document</source>
        <translation>OCR-&gt;OFD - 开放版式文档</translation>
    </message>
    <message>
        <source>OCR-&gt;RTF - Rich Text Format</source>
        <translation>OCR-&gt;RTF - 富文本格式</translation>
    </message>
</context>
</TS>
