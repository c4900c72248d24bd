<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>SourceListDialog</name>
    <message>
        <source>Select Source</source>
        <translation>选择源</translation>
    </message>
</context>
</TS>
