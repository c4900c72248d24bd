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
</TS>
