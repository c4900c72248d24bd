<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Black and white</source>
        <translation>黑白</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>灰度</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>彩色</translation>
    </message>
    <message>
        <source>A4 (210 x 297 mm)</source>
        <translation>A4 (210 x 297 毫米)</translation>
    </message>
    <message>
        <source>Letter (8.5 x 11 in)</source>
        <translation>信纸 (8.5 x 11 英寸)</translation>
    </message>
    <message>
        <source>Legal (8.5 x 14 in)</source>
        <translation>法律文书纸 (8.5 x 14 英寸)</translation>
    </message>
    <message>
        <source>A5 (148 x 210 mm)</source>
        <translation>A5 (148 x 210 毫米)</translation>
    </message>
    <message>
        <source>Paper size %1</source>
        <translation>纸张尺寸 %1</translation>
    </message>
    <message>
        <source>%1 dpi</source>
        <translation>%1 dpi</translation>
    </message>
    <message>
        <source>Both sides</source>
        <translation>双面</translation>
    </message>
    <message>
        <source>One side</source>
        <translation>单面</translation>
    </message>
    <message>
        <source>Colour mode:</source>
        <translation>颜色模式:</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>分辨率:</translation>
    </message>
    <message>
        <source>Sides:</source>
        <translation>扫描面:</translation>
    </message>
    <message>
        <source>Paper size:</source>
        <translation>纸张大小:</translation>
    </message>
    <message>
        <source>Scan settings</source>
        <translation>扫描设置</translation>
    </message>
    <message>
        <source>Scan settings - %1</source>
        <translation>扫描设置 - %1</translation>
    </message>
    <message>
        <source>This scanner has no settings to choose.</source>
        <translation>此扫描仪没有可选择的设置。</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
</TS>
