<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>Installation</source>
        <translation>安装</translation>
    </message>
    <message>
        <source>Installation in progress, please wait...</source>
        <translation>安装中，请稍候...</translation>
    </message>
    <message>
        <source>Cannot ask for administrator rights: %1 is not installed.</source>
        <translation>无法获取管理员权限：未安装 %1。</translation>
    </message>
    <message>
        <source>The installer failed with exit code %1.</source>
        <translation>安装程序运行失败，退出代码为 %1。</translation>
    </message>
    <message>
        <source>The installer was stopped by signal %1.</source>
        <translation>安装程序被信号 %1 终止。</translation>
    </message>
    <message>
        <source>The installation package %1 was not found.</source>
        <translation>找不到安装包 %1。</translation>
    </message>
    <message>
        <source>The installation package %1 cannot be run.</source>
        <translation>安装包 %1 无法运行。</translation>
    </message>
    <message>
        <source>Administrator rights were not granted, so the installation did not start.</source>
        <translation>未获得管理员权限，安装未开始。</translation>
    </message>
    <message>
        <source>The installer could not be run to its end.</source>
        <translation>安装程序未能运行完成。</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>install succeed!</source>
        <translation>安装成功！</translation>
    </message>
    <message>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>install failed!</source>
        <translation>安装失败！</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>The installation did not start: the command line lacks %1.</source>
        <extracomment>%1 lists the missing options, such as &quot;-pkgpath=&quot;</extracomment>
        <translation>安装未开始：命令行缺少 %1。</translation>
    </message>
    <message>
        <source>No installed application is registered, so none was started again.</source>
        <translation>未登记已安装的应用程序，因此没有重新启动任何程序。</translation>
    </message>
    <message>
        <source>The application %1 was not found, so it was not started again.</source>
        <translation>找不到应用程序 %1，因此未重新启动。</translation>
    </message>
</context>
</TS>
