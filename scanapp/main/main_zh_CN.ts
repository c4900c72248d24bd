<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Dialog_WaitingOcr</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>gif</source>
        <translation>gif</translation>
    </message>
    <message>
        <source>text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>Processing ocr...</source>
        <translation>正在进行OCR...</translation>
    </message>
    <message>
        <source>Ocr in progress, please wait...</source>
        <translation>OCR处理中，请稍候...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>The pages of a batch scan that was interrupted were saved as %1</source>
        <translation>中断的批量扫描的页面已保存为 %1</translation>
    </message>
    <message>
        <source>%1 pages of a batch scan that was interrupted could not be saved yet: %2; they are kept for the next start</source>
        <translation>中断的批量扫描有 %1 个页面暂时无法保存：%2；这些页面将保留到下次启动</translation>
    </message>
    <message>
        <source>MainWindow</source>
        <translation>Vorla扫描软件</translation>
    </message>
    <message>
        <source>menu_file</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>menu_scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>menu_view</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>menu_Auto_Image_Size</source>
        <translation>自动图片尺寸</translation>
    </message>
    <message>
        <source>menu_page</source>
        <translation>页面</translation>
    </message>
    <message>
        <source>menu_multiPages</source>
        <translation>多页</translation>
    </message>
    <message>
        <source>menu_image</source>
        <translation>图像</translation>
    </message>
    <message>
        <source>menuRotate</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>menu_user</source>
        <translation>用户</translation>
    </message>
    <message>
        <source>menu_info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>工具栏</translation>
    </message>
    <message>
        <source>act_open</source>
        <translation>打开...</translation>
    </message>
    <message>
        <source>act_insert</source>
        <translation>插入本地文件...</translation>
    </message>
    <message>
        <source>act_save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>act_saveAs</source>
        <translation>另存为...</translation>
    </message>
    <message>
        <source>act_Export</source>
        <translation>导出...</translation>
    </message>
    <message>
        <source>act_autoSave</source>
        <translation>自动保存</translation>
    </message>
    <message>
        <source>act_deleteFile</source>
        <translation>删除选中项</translation>
    </message>
    <message>
        <source>act_closeFile</source>
        <translation>关闭选中项</translation>
    </message>
    <message>
        <source>act_closeAll</source>
        <translation>关闭所有项</translation>
    </message>
    <message>
        <source>act_imageInfo</source>
        <translation>图像信息</translation>
    </message>
    <message>
        <source>act_exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>act_selectDevice</source>
        <translation>选择设备源...</translation>
    </message>
    <message>
        <source>act_scannerSettings</source>
        <translation>扫描设置...</translation>
    </message>
    <message>
        <source>act_acquire</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>act_acquireSingle</source>
        <translation>扫描单张</translation>
    </message>
    <message>
        <source>act_acquireInto</source>
        <translation>扫描至...</translation>
    </message>
    <message>
        <source>act_insertFromScanner</source>
        <translation>从扫描插入...</translation>
    </message>
    <message>
        <source>act_fullscreen</source>
        <translation>全屏显示</translation>
    </message>
    <message>
        <source>act_fitWindowSize</source>
        <translation>适应视图框尺寸</translation>
    </message>
    <message>
        <source>act_fitWindowWidth</source>
        <translation>适应视图框宽度</translation>
    </message>
    <message>
        <source>act_realSize</source>
        <translation>真实大小</translation>
    </message>
    <message>
        <source>act_zoomIn</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>act_zoomOut</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>act_toolBar</source>
        <translation>工具栏</translation>
    </message>
    <message>
        <source>act_statusBar</source>
        <translation>状态栏</translation>
    </message>
    <message>
        <source>act_thumbnailBar</source>
        <translation>缩略图栏</translation>
    </message>
    <message>
        <source>act_colorInfo</source>
        <translation>色彩信息</translation>
    </message>
    <message>
        <source>act_previous</source>
        <translation>上一张</translation>
    </message>
    <message>
        <source>act_next</source>
        <translation>下一张</translation>
    </message>
    <message>
        <source>act_first</source>
        <translation>第一张</translation>
    </message>
    <message>
        <source>act_last</source>
        <translation>最后一张</translation>
    </message>
    <message>
        <source>act_openPageNum</source>
        <translation>跳转至...</translation>
    </message>
    <message>
        <source>act_previousPage</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>act_nextPage</source>
        <translation>下一页</translation>
    </message>
    <message>
        <source>act_firstPage</source>
        <translation>第一页</translation>
    </message>
    <message>
        <source>act_lastPage</source>
        <translation>最后一页</translation>
    </message>
    <message>
        <source>act_sortPages</source>
        <translation>书籍排序</translation>
    </message>
    <message>
        <source>act_adjust</source>
        <translation>亮度/对比度/伽马...</translation>
    </message>
    <message>
        <source>act_90Left</source>
        <translation>左旋转90度</translation>
    </message>
    <message>
        <source>act_90Right</source>
        <translation>右旋转90度</translation>
    </message>
    <message>
        <source>act_180</source>
        <translation>旋转180度</translation>
    </message>
    <message>
        <source>act_multiRotate</source>
        <translation>多页旋转...</translation>
    </message>
    <message>
        <source>act_autoCrop</source>
        <translation>裁剪/纠偏/消除黑框...</translation>
    </message>
    <message>
        <source>act_imageEdit</source>
        <translation>图像编辑...</translation>
    </message>
    <message>
        <source>act_signIn</source>
        <translation>登录...</translation>
    </message>
    <message>
        <source>act_passwordChange</source>
        <translation>密码修改...</translation>
    </message>
    <message>
        <source>act_signOut</source>
        <translation>登出</translation>
    </message>
    <message>
        <source>act_log</source>
        <translation>日志管理...</translation>
    </message>
    <message>
        <source>act_device_log</source>
        <translation>导出设备日志</translation>
    </message>
    <message>
        <source>act_driver_log</source>
        <translation>导出驱动日志</translation>
    </message>
    <message>
        <source>act_clrCache</source>
        <translation>缓存设置...</translation>
    </message>
    <message>
        <source>act_consume</source>
        <translation>耗材状态...</translation>
    </message>
    <message>
        <source>act_clearRoller</source>
        <translation>清除滚轴计数</translation>
    </message>
    <message>
        <source>act_feedback</source>
        <translation>意见反馈...</translation>
    </message>
    <message>
        <source>act_update</source>
        <translation>检查更新...</translation>
    </message>
    <message>
        <source>act_help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>act_about</source>
        <translation>关于...</translation>
    </message>
    <message>
        <source>act_enhanceText</source>
        <translation>文本增强</translation>
    </message>
    <message>
        <source>VorlaScan</source>
        <translation>Vorla扫描软件</translation>
    </message>
    <message>
        <source>Please go to &apos;Menu Bar -&gt;Scan&apos; to select a device</source>
        <translation>请前往菜单栏“扫描-&gt;选择设备源...”选择设备</translation>
    </message>
    <message>
        <source>auto save</source>
        <translation>自动保存</translation>
    </message>
    <message>
        <source>when switching pictures, save the edited pictures directly without reminding</source>
        <translation>切换图片时，不提醒，直接保存编辑过的图片</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>多列显示</translation>
    </message>
    <message>
        <source>Move To...</source>
        <translation>移动到...</translation>
    </message>
    <message>
        <source>Insert files</source>
        <translation>插入文件</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>询问</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>colorInfo enabled</source>
        <translation>启用图像信息</translation>
    </message>
    <message>
        <source>colorInfo disenabled</source>
        <translation>关闭图像信息</translation>
    </message>
    <message>
        <source>toolBar displayed</source>
        <translation>显示工具栏</translation>
    </message>
    <message>
        <source>toolBar hidden</source>
        <translation>隐藏工具栏</translation>
    </message>
    <message>
        <source>statusBar displayed</source>
        <translation>显示状态栏</translation>
    </message>
    <message>
        <source>statusBar hidden</source>
        <translation>隐藏状态栏</translation>
    </message>
    <message>
        <source>thumbnailBar enabled</source>
        <translation>显示缩略图栏</translation>
    </message>
    <message>
        <source>thumbnailBar hidden</source>
        <translation>隐藏缩略图栏</translation>
    </message>
    <message>
        <source>enabling automatic saving</source>
        <translation>启用自动保存</translation>
    </message>
    <message>
        <source>cancel auto save</source>
        <translation>取消自动保存</translation>
    </message>
    <message>
        <source>Automatically save the edited the edited iamge when switching pictures. To cancel, uncheck the menu item: image-&gt; automatically save</source>
        <translation>切换图片时，自动保存编辑过的图像。若想取消，请取消勾选菜单项：图像-&gt;自动保存</translation>
    </message>
    <message>
        <source>modified, save it?</source>
        <translation>页面已修改，是否保存？</translation>
    </message>
    <message>
        <source>file lost, remove it?</source>
        <translation>文件已丢失，是否删除？</translation>
    </message>
    <message>
        <source>Open images</source>
        <translation>打开图片</translation>
    </message>
    <message>
        <source>Insert images</source>
        <translation>插入图片</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Document missing! It would be deleted or renamed.</source>
        <translation>文档丢失！文档可能已被删除或被重命名。</translation>
    </message>
    <message>
        <source>Device %1 is open</source>
        <translation>设备 %1 已打开</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Device is offline</source>
        <translation>设备离线</translation>
    </message>
    <message>
        <source>Open failed</source>
        <translation>打开失败</translation>
    </message>
    <message>
        <source>confirm operation</source>
        <translation>确认操作</translation>
    </message>
    <message>
        <source>are you sure to clear the roller count?</source>
        <translation>确定清除滚轴计数吗？</translation>
    </message>
    <message>
        <source>Roller scanned count reset failed.</source>
        <translation>滚轴扫描计数清除失败。</translation>
    </message>
    <message>
        <source>Roller scanned count has been set to 0.</source>
        <translation>滚轴扫描计数已清零。</translation>
    </message>
    <message>
        <source>The device does not support this operation</source>
        <translation>设备不支持此操作</translation>
    </message>
    <message>
        <source>&lt;p&gt;DriverVer: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;版本号: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Vendor: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;制造商: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Company website: &lt;a href=%1&gt;%1&lt;/p&gt;</source>
        <translation>&lt;p&gt;公司网址: &lt;a href=%1&gt;%1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Company address: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;公司地址: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Company telephone: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;公司电话: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Company GPS: &lt;a href=%1&gt;%2&lt;/p&gt;</source>
        <translation>&lt;p&gt;公司地图定位: &lt;a href=%1&gt;%2&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Baidu map access</source>
        <translation>百度地图访问</translation>
    </message>
    <message>
        <source>about %1</source>
        <translation>关于 %1</translation>
    </message>
    <message>
        <source>Scan could not start: %1</source>
        <translation>扫描无法开始：%1</translation>
    </message>
    <message>
        <source>the scanner is busy</source>
        <translation>扫描仪正忙</translation>
    </message>
    <message>
        <source>there is no paper in the feeder</source>
        <translation>进纸器中没有纸张</translation>
    </message>
    <message>
        <source>This scan is complete. Do you want to continue scanning?</source>
        <translation>本次扫描已完成，是否继续扫描？</translation>
    </message>
    <message>
        <source>Do you want to continue scanning?</source>
        <translation>是否继续扫描？</translation>
    </message>
    <message>
        <location filename="MainWindow.cpp"/>
        <source>Settings could not be saved: %1</source>
        <translation>设置无法保存：%1</translation>
    </message>
    <message>
        <extracomment>%1 is the log file's path</extracomment>
        <source>The log could not be written to %1.</source>
        <translation>无法将日志写入 %1。</translation>
    </message>
    <message>
        <extracomment>%1 is the log file's path</extracomment>
        <source>The device returned an empty log; %1 holds nothing.</source>
        <translation>设备返回的日志为空，%1 中没有内容。</translation>
    </message>
    <message>
        <extracomment>%1 is the log file's path</extracomment>
        <source>The log was written to %1, but no program could show it. Open it with a text editor.</source>
        <translation>日志已写入 %1，但没有可以显示它的程序。请用文本编辑器打开它。</translation>
    </message>
    <message>
        <extracomment>%1 is the manual's path</extracomment>
        <source>No program could open the manual %1. Open it with a PDF viewer.</source>
        <translation>没有可以打开帮助手册 %1 的程序。请用 PDF 阅读器打开它。</translation>
    </message>
    <message>
        <source>Select log file path</source>
        <translation>选择日志文件路径</translation>
    </message>
    <message>
        <source>text(*.txt)</source>
        <translation>文本(*.txt)</translation>
    </message>
</context>
<context>
    <name>Widget_StatusBar</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>page</source>
        <translation>页码</translation>
    </message>
    <message>
        <source>size</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>mousePos</source>
        <translation>坐标</translation>
    </message>
    <message>
        <source>zoom</source>
        <translation>缩放</translation>
    </message>
</context>
</TS>
