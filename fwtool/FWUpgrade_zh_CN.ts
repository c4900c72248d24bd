<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LoginDialog</name>
    <message>
        <source>Login</source>
        <translation>用户登录</translation>
    </message>
    <message>
        <source>account</source>
        <translation>账户：</translation>
    </message>
    <message>
        <source>password</source>
        <translation>密码：</translation>
    </message>
    <message>
        <source>login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>wrong account or password</source>
        <translation>账户或密码错误</translation>
    </message>
</context>
<context>
    <name>Dialog_upgradeFirmware</name>
    <message>
        <source>upgrade</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>firmware upgrade in progress, please wait...</source>
        <translation>设备固件自动升级中...
请勿拔除USB设备！</translation>
    </message>
</context>
<context>
    <name>BusyRequestDialog</name>
    <message>
        <source>Please wait</source>
        <translation>请稍候</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>正在取消...</translation>
    </message>
    <message>
        <source>The server could not be reached. Please check your network connection and try again.</source>
        <translation>无法连接到服务器，请检查网络连接后重试。</translation>
    </message>
</context>
<context>
    <name>Dialog_updateProgress</name>
    <message>
        <source>Dialog</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>停止</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>扫描仪维护工具</translation>
    </message>
    <message>
        <source>device list</source>
        <translation>设备列表</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>device information</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>flat correct</source>
        <translation>平场校正</translation>
    </message>
    <message>
        <source>distortion correct</source>
        <translation>畸变校正</translation>
    </message>
    <message>
        <source>update firmware</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>debug</source>
        <translation>调试</translation>
    </message>
    <message>
        <source>Serial number:</source>
        <translation>序列号：</translation>
    </message>
    <message>
        <source>Firmware number:</source>
        <translation>固件版本号：</translation>
    </message>
    <message>
        <source>Speed mode:</source>
        <translation>速度模式：</translation>
    </message>
    <message>
        <source>roll count:</source>
        <translation>滚轴计数：</translation>
    </message>
    <message>
        <source>scan count:</source>
        <translation>扫描计数：</translation>
    </message>
    <message>
        <source>motor version:</source>
        <translation>电机版本：</translation>
    </message>
    <message>
        <source>clear roll count</source>
        <translation>滚轴计数清零</translation>
    </message>
    <message>
        <source>Correct</source>
        <translation>开始自动校正</translation>
    </message>
    <message>
        <source>Color correct(Dorvant)</source>
        <translation>颜色校正(Dorvant设备)</translation>
    </message>
    <message>
        <source>Have not corrected</source>
        <translation>未校正</translation>
    </message>
    <message>
        <source>Color mode:</source>
        <translation>颜色模式：</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>24位彩色</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>256级灰度</translation>
    </message>
    <message>
        <source>Dpi:</source>
        <translation>分辨率：</translation>
    </message>
    <message>
        <source>Get distortion</source>
        <translation>获取畸变值</translation>
    </message>
    <message>
        <source>Set distortion</source>
        <translation>设置畸变值</translation>
    </message>
    <message>
        <source>Count distortion:</source>
        <translation>计算畸变值：</translation>
    </message>
    <message>
        <source>Start scan</source>
        <translation>开始扫描</translation>
    </message>
    <message>
        <source>Export test paper</source>
        <translation>导出测试纸</translation>
    </message>
    <message>
        <source>online upgrade</source>
        <translation>在线升级</translation>
    </message>
    <message>
        <source>version list</source>
        <translation>版本列表</translation>
    </message>
    <message>
        <source>get version list</source>
        <translation>获取版本列表</translation>
    </message>
    <message>
        <source>download and upgrade</source>
        <translation>下载并升级</translation>
    </message>
    <message>
        <source>local upgrade</source>
        <translation>本地升级</translation>
    </message>
    <message>
        <source>file path</source>
        <translation>文件路径</translation>
    </message>
    <message>
        <source>open file path</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>upgrade</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>Please confirm that the device has correctly placed the calibration paper!</source>
        <translation>请确认设备已正确放置校正纸！</translation>
    </message>
    <message>
        <source>Prompt of Dorvant device</source>
        <translation>如果是Dorvant设备，请在自动校正完成后勾选颜色校正，再执行一次校正；其他设备无需勾选。</translation>
    </message>
    <message>
        <source>Please confirm that the device has placed a special scanning test paper for distortion correction!</source>
        <translation>请确认设备已放置畸变校正专用扫描测试纸！</translation>
    </message>
    <message>
        <source>Device is Running! please wait for the process to end.</source>
        <translation>设备正在运行！请等待操作结束。</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>roll count: %1</source>
        <translation>滚轴计数：%1</translation>
    </message>
    <message>
        <source>scan count: %1</source>
        <translation>扫描计数：%1</translation>
    </message>
    <message>
        <source>no device opened</source>
        <translation>未打开设备</translation>
    </message>
    <message>
        <source>Device is opened by other process</source>
        <translation>设备已被其他程序打开</translation>
    </message>
    <message>
        <source>open device error</source>
        <translation>打开设备失败</translation>
    </message>
    <message>
        <source>upgrade: %1</source>
        <translation>升级：%1</translation>
    </message>
    <message>
        <source>support</source>
        <translation>支持</translation>
    </message>
    <message>
        <source>do not support</source>
        <translation>不支持</translation>
    </message>
    <message>
        <source>FirmWare number: %1</source>
        <translation>固件版本号：%1</translation>
    </message>
    <message>
        <source>Serial number: %1</source>
        <translation>序列号：%1</translation>
    </message>
    <message>
        <source>speed mode: %1</source>
        <translation>速度模式：%1</translation>
    </message>
    <message>
        <source>Motor Version: %1</source>
        <translation>电机版本：%1</translation>
    </message>
    <message>
        <source>Roller scanned count has been set to 0.</source>
        <translation>滚轴扫描计数已清零。</translation>
    </message>
    <message>
        <source>Do not supported</source>
        <translation>不支持</translation>
    </message>
    <message>
        <source>Roller scanned count reset failed.</source>
        <translation>滚轴扫描计数清零失败。</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>correcting...</source>
        <translation>正在校正...</translation>
    </message>
    <message>
        <source>Correct failed</source>
        <translation>校正失败</translation>
    </message>
    <message>
        <source>Color mode: %1, Dpi: %2</source>
        <translation>颜色模式：%1，分辨率：%2</translation>
    </message>
    <message>
        <source>Count distortion failed</source>
        <translation>计算畸变值失败</translation>
    </message>
    <message>
        <source>Count distortion succeed: %1</source>
        <translation>计算畸变值成功：%1</translation>
    </message>
    <message>
        <source>Have already corrected</source>
        <translation>已校正</translation>
    </message>
    <message>
        <source>The device was disconnected; the operation did not finish</source>
        <translation>设备已断开，操作未完成</translation>
    </message>
    <message>
        <source>Get distortion succeed: %1</source>
        <translation>获取畸变值成功：%1</translation>
    </message>
    <message>
        <source>Get distortion failed</source>
        <translation>获取畸变值失败</translation>
    </message>
    <message>
        <source>Get failed</source>
        <translation>获取失败</translation>
    </message>
    <message>
        <source>Set succeed</source>
        <translation>设置成功</translation>
    </message>
    <message>
        <source>Set failed</source>
        <translation>设置失败</translation>
    </message>
    <message>
        <source>Export special test paper</source>
        <translation>导出畸变校正专用测试纸</translation>
    </message>
    <message>
        <source>jpg(*.jpg)</source>
        <translation>jpg图片(*.jpg)</translation>
    </message>
    <message>
        <source>no version available</source>
        <translation>没有可用的版本</translation>
    </message>
    <message>
        <source>the selected firmware is not newer than the current version</source>
        <translation>选择的固件版本比当前版本低</translation>
    </message>
    <message>
        <source>download firmware fail</source>
        <translation>下载固件失败</translation>
    </message>
    <message>
        <source>device: %1 upgrade firmware success</source>
        <translation>设备：%1 固件升级成功</translation>
    </message>
    <message>
        <source>device: %1 upgrade firmware failed, io error</source>
        <translation>设备：%1 固件升级失败，读写错误</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>ZIP Files(*.zip *.zip)</source>
        <translation>压缩文件(*.zip)</translation>
    </message>
    <message>
        <source>firmware file mismatch, continue?</source>
        <translation>固件文件与设备不匹配，是否继续？</translation>
    </message>
    <message>
        <source>Getting the firmware versions...</source>
        <translation>正在获取固件版本列表...</translation>
    </message>
    <message>
        <source>Reset the roller scanned count of %1 to 0? The count cannot be restored afterwards.</source>
        <translation>确定将 %1 的滚轴扫描计数清零吗？清零后无法恢复。</translation>
    </message>
    <message>
        <source>The distortion value must be a number greater than %1 and less than %2.</source>
        <translation>畸变值须为大于 %1 且小于 %2 的数字。</translation>
    </message>
    <message>
        <source>Write the firmware file %1 into %2? Do not unplug the device until the write has ended.</source>
        <translation>确定将固件文件 %1 写入设备 %2 吗？写入完成前请勿拔除USB设备！</translation>
    </message>
    <message>
        <extracomment>%1 is the chosen file's path</extracomment>
        <source>The test paper could not be written to %1.</source>
        <translation>无法将测试纸写入 %1。</translation>
    </message>
</context>
<context>
    <name>SaveFileChoice</name>
    <message>
        <extracomment>%1 is the file's path</extracomment>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 已存在。
要替换它吗？</translation>
    </message>
    <message>
        <source>Replace file</source>
        <translation>替换文件</translation>
    </message>
</context>
</TS>
