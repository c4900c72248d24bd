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
</TS>
