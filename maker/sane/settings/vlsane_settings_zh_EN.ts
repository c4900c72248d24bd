<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Black and white</source>
        <translation>Black and white</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>Grey</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>A4 (210 x 297 mm)</source>
        <translation>A4 (210 x 297 mm)</translation>
    </message>
    <message>
        <source>Letter (8.5 x 11 in)</source>
        <translation>Letter (8.5 x 11 in)</translation>
    </message>
    <message>
        <source>Legal (8.5 x 14 in)</source>
        <translation>Legal (8.5 x 14 in)</translation>
    </message>
    <message>
        <source>A5 (148 x 210 mm)</source>
        <translation>A5 (148 x 210 mm)</translation>
    </message>
    <message>
        <source>Paper size %1</source>
        <translation>Paper size %1</translation>
    </message>
    <message>
        <source>%1 dpi</source>
        <translation>%1 dpi</translation>
    </message>
    <message>
        <source>Both sides</source>
        <translation>Both sides</translation>
    </message>
    <message>
        <source>One side</source>
        <translation>One side</translation>
    </message>
    <message>
        <source>Colour mode:</source>
        <translation>Colour mode:</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>Resolution:</translation>
    </message>
    <message>
        <source>Sides:</source>
        <translation>Sides:</translation>
    </message>
    <message>
        <source>Paper size:</source>
        <translation>Paper size:</translation>
    </message>
    <message>
        <source>Scan settings</source>
        <translation>Scan settings</translation>
    </message>
    <message>
        <source>Scan settings - %1</source>
        <translation>Scan settings - %1</translation>
    </message>
    <message>
        <source>This scanner has no settings to choose.</source>
        <translation>This scanner has no settings to choose.</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
