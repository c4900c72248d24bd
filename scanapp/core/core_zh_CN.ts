<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BatchRecovery</name>
    <message>
        <source>1 page of a batch scan that was interrupted in %1 could not be saved yet: %2; it is kept there for the next start</source>
        <translation>位于 %1 的中断的批量扫描有 1 张页面暂时无法保存：%2；该页面保留在那里，下次启动时再保存</translation>
    </message>
    <message>
        <source>%1 pages of a batch scan that was interrupted in %2 could not be saved yet: %3; they are kept there for the next start</source>
        <translation>位于 %2 的中断的批量扫描有 %1 张页面暂时无法保存：%3；这些页面保留在那里，下次启动时再保存</translation>
    </message>
    <message>
        <source>its pages are no longer in this folder (%1 was moved, renamed or removed); they were not found</source>
        <translation>其页面已不在此文件夹中（%1 已被移动、重命名或删除）；未找到这些页面</translation>
    </message>
    <message>
        <source>its folder %1 holds no pages of a batch; it was left as it is</source>
        <translation>其文件夹 %1 中没有批量扫描的页面；保持不变</translation>
    </message>
    <message>
        <source>Pages %1 of %2, a batch scan that was interrupted, could not be read</source>
        <translation>中断的批量扫描 %2 的第 %1 页无法读取</translation>
    </message>
    <message>
        <location filename="BatchRecovery.cpp"/>
        <source>Page %1 of %2, a batch scan that was interrupted, could not be read</source>
        <translation>中断的批量扫描 %2 的第 %1 页无法读取</translation>
    </message>
    <message>
        <source>The pages of a batch scan that was interrupted were saved as %1</source>
        <translation>中断的批量扫描的页面已保存为 %1</translation>
    </message>
    <message>
        <source>A batch scan that was interrupted in %1 cannot be taken up: %2</source>
        <translation>位于 %1 的中断的批量扫描无法继续处理：%2</translation>
    </message>
    <message>
        <source>Text recognition of a batch scan that was interrupted did not end: %1</source>
        <translation>中断的批量扫描的文字识别未完成：%1</translation>
    </message>
    <message>
        <source>its record names no batch journal</source>
        <translation>其记录未指向批量扫描的暂存文件夹</translation>
    </message>
    <message>
        <source>its folder cannot be found; its pages are kept for when it is back</source>
        <translation>找不到其所在文件夹；页面将保留到该文件夹恢复时</translation>
    </message>
    <message>
        <source>its folder cannot be opened: %1</source>
        <translation>无法打开其所在文件夹：%1</translation>
    </message>
    <message>
        <source>something else has taken the name of its folder; that was left as it is</source>
        <translation>其文件夹的名称已被其他内容占用；该内容保持不变</translation>
    </message>
    <message>
        <source>it cannot be opened: %1</source>
        <translation>无法打开：%1</translation>
    </message>
    <message>
        <source>it belongs to another user; it was left as it is</source>
        <translation>它属于其他用户；保持不变</translation>
    </message>
    <message>
        <source>its description names no file of a batch; its pages are kept</source>
        <translation>其说明未指向批量扫描的文件；页面已保留</translation>
    </message>
</context>
<context>
    <name>SaveCommands</name>
    <message>
        <source>Recognising the text of the page for %1...</source>
        <extracomment>%1 is the name of the document being written</extracomment>
        <translation>正在识别页面文字，生成 %1...</translation>
    </message>
    <message>
        <source>The text recognition was stopped; nothing was written</source>
        <translation>文字识别已停止，未写入任何文件</translation>
    </message>
    <message>
        <source>%1 is a document: the edited page is not saved automatically; save it with Save As</source>
        <translation>%1 是文档：编辑后的页面不会自动保存，请用“另存为”保存</translation>
    </message>
    <message>
        <source>Please select at least one picture before export</source>
        <translation>请至少选中一张图片再进行导出</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>find savePath in thumbnail</source>
        <translation>图片名在列表中已存在</translation>
    </message>
    <message>
        <source>save succeed</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>save image doc failed: </source>
        <translation>保存图片文件失败： </translation>
    </message>
    <message>
        <source>no write permission for %1</source>
        <translation>没有 %1 的写入权限</translation>
    </message>
    <message>
        <source>%1 has other names (hard links), which would keep the old content</source>
        <translation>%1 还有其他名称（硬链接），这些名称会保留旧内容</translation>
    </message>
</context>
<context>
    <name>WindowClosing</name>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Are you sure to close?</source>
        <translation>确定要关闭吗？</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Device is Running!
Please finish scanning first.</source>
        <translation>设备正在扫描！
请先结束扫描。</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>询问</translation>
    </message>
    <message>
        <source>There are pictures that have not been saved.
Are you sure to close?</source>
        <translation>有图片尚未保存。
确定要关闭吗？</translation>
    </message>
</context>
<context>
    <name>OcrQueue</name>
    <message>
        <source>%1 holds the scanned pages without text</source>
        <translation>%1 保存了扫描的页面，但不含文字</translation>
    </message>
    <message>
        <source>%1 was renamed to %2</source>
        <translation>%1 已改名为 %2</translation>
    </message>
    <message>
        <source>%1 keeps its scanned pages</source>
        <translation>%1 保留扫描的页面</translation>
    </message>
    <message>
        <source>Text recognition failed for %1 scanned files: %2</source>
        <translation>%1 个扫描文件未能识别文字：%2</translation>
    </message>
    <message>
        <location filename="OcrQueue.cpp"/>
        <source>Text recognition failed for 1 scanned file: %1</source>
        <translation>1 个扫描文件未能识别文字：%1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="SaveRules.cpp" line="19"/>
        <source>Out of memory</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="20"/>
        <source>Insufficient access rights</source>
        <translation>文件访问权限不足</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="21"/>
        <source>File does not exist</source>
        <translation>文件不存在</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="22"/>
        <source>Failed to load dynamic library</source>
        <translation>加载动态库失败</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="23"/>
        <source>File data error</source>
        <translation>文件数据错误</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="24"/>
        <source>Image format processing error</source>
        <translation>图像格式处理错误</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="25"/>
        <source>Image processing failed</source>
        <translation>图像处理失败</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="26"/>
        <source>Ocr init failed</source>
        <translation>OCR初始化错误</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="27"/>
        <source>Ocr failed</source>
        <translation>OCR错误</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="29"/>
        <source>Failed</source>
        <translation>错误</translation>
    </message>
    <message>
        <location filename="../shared/BatchFileNaming.cpp" line="21"/>
        <source>binary</source>
        <translation>黑白</translation>
    </message>
    <message>
        <location filename="../shared/BatchFileNaming.cpp" line="22"/>
        <source>gray</source>
        <translation>灰度</translation>
    </message>
    <message>
        <location filename="../shared/BatchFileNaming.cpp" line="23"/>
        <source>rgb</source>
        <translation>彩色</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>Not enough disk space</source>
        <translation>磁盘空间不足</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>File name too long</source>
        <translation>文件名过长</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>The folder does not exist</source>
        <translation>文件夹不存在</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>The folder is read-only</source>
        <translation>文件夹为只读，无法写入</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>A file of that name already exists</source>
        <translation>同名文件已存在</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>The file is read-only</source>
        <translation>文件为只读，无法写入</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>The file has other names (hard links) that would keep the old content</source>
        <translation>文件还有其他名称（硬链接），这些名称会保留旧内容</translation>
    </message>
</context>
<context>
    <name>ScanPageWriter</name>
    <message>
        <location filename="ScanPageWriter.cpp" line="216"/>
        <source>1 scanned page could not be saved: %1</source>
        <extracomment>%1 is the reason</extracomment>
        <translation>1 张扫描页面未能保存：%1</translation>
    </message>
    <message>
        <location filename="ScanPageWriter.cpp" line="216"/>
        <source>%1 scanned pages could not be saved: %2</source>
        <extracomment>%1 is the number of pages (two or more), %2 the reason</extracomment>
        <translation>%1 张扫描页面未能保存：%2</translation>
    </message>
    <message>
        <source>the transfer from the scanner failed</source>
        <translation>从扫描仪传输页面失败</translation>
    </message>
    <message>
        <source>1 scanned page could not be saved: %1 (page %2)</source>
        <extracomment>%1 is the reason, %2 the page&apos;s number in the scan</extracomment>
        <translation>1 张扫描页面未能保存：%1（第 %2 页）</translation>
    </message>
    <message>
        <source>%1 scanned pages could not be saved: %2 (pages %3)</source>
        <extracomment>%1 is the number of pages (two or more), %2 the reason, %3 their numbers in the scan</extracomment>
        <translation>%1 张扫描页面未能保存：%2（第 %3 页）</translation>
    </message>
    <message>
        <source>1 scanned page could not be saved yet: %1 (page %2); it is kept in %3 and saved as %4 at the next start</source>
        <extracomment>%1 is the reason, %2 the page&apos;s number in the scan, %3 a folder, %4 a file name</extracomment>
        <translation>1 张扫描页面暂时无法保存：%1（第 %2 页）；该页面保留在 %3 中，下次启动时保存为 %4</translation>
    </message>
    <message>
        <source>%1 scanned pages could not be saved yet: %2 (pages %3); they are kept in %4 and saved as %5 at the next start</source>
        <extracomment>%1 is the number of pages (two or more), %2 the reason, %3 their numbers in the scan, %4 a folder, %5 a file name</extracomment>
        <translation>%1 张扫描页面暂时无法保存：%2（第 %3 页）；这些页面保留在 %4 中，下次启动时保存为 %5</translation>
    </message>
    <message>
        <source>Page %1 was saved in %2</source>
        <extracomment>%1 is the page&apos;s number in the scan, %2 a file</extracomment>
        <translation>第 %1 页已保存在 %2 中</translation>
    </message>
    <message>
        <source>Pages %1 were saved in %2</source>
        <extracomment>%1 lists the pages&apos; numbers in the scan, %2 is a file</extracomment>
        <translation>第 %1 页已保存在 %2 中</translation>
    </message>
</context>
<context>
    <name>ScanSession</name>
    <message>
        <source>Paper jam before the first page: clear the jam, then continue.</source>
        <translation>扫描第一页之前卡纸：请清除卡纸后继续。</translation>
    </message>
    <message>
        <source>Paper jam after page %1: clear the jam, then continue.</source>
        <extracomment>%1 is the number of the last page the scanner fed</extracomment>
        <translation>第 %1 页之后卡纸：请清除卡纸后继续。</translation>
    </message>
    <message>
        <source>Two sheets were fed at once before the first page: put them back, then continue.</source>
        <translation>扫描第一页之前发生双张进纸：请将纸张放回后继续。</translation>
    </message>
    <message>
        <source>Two sheets were fed at once after page %1: put them back, then continue.</source>
        <extracomment>%1 is the number of the last page the scanner fed</extracomment>
        <translation>第 %1 页之后发生双张进纸：请将纸张放回后继续。</translation>
    </message>
    <message>
        <source>The scanner was disconnected before the first page.</source>
        <translation>扫描第一页之前扫描仪已断开连接。</translation>
    </message>
    <message>
        <source>The scanner was disconnected after page %1.</source>
        <extracomment>%1 is the number of the last page the scanner fed</extracomment>
        <translation>第 %1 页之后扫描仪已断开连接。</translation>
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
<context>
    <name>DeviceUserMgr</name>
    <message>
        <source>Load scanner driver failed: %1 is not set in %2.</source>
        <extracomment>%1 is the registry value (a key and a name), %2 the registry file it is looked up in</extracomment>
        <translation>加载扫描仪驱动失败：%1 未在 %2 中设置。</translation>
    </message>
    <message>
        <source>Load scanner driver failed: %1 does not exist (folder from %2).</source>
        <extracomment>%1 is the driver library's path, %2 the registry value that names its folder</extracomment>
        <translation>加载扫描仪驱动失败：%1 不存在（文件夹取自 %2）。</translation>
    </message>
</context>
<context>
    <name>ScanChecks</name>
    <message>
        <source>cache path folder limit:%1</source>
        <translation>缓存文件夹无写入权限：%1</translation>
    </message>
    <message>
        <source>aquireinto folder limit:%1</source>
        <translation>扫描文件夹无写入权限：%1</translation>
    </message>
    <message>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Detected that there is less than 1GB of disk space. Do you want to continue?</source>
        <translation>检测到磁盘空间不足1GB，是否继续？</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>询问</translation>
    </message>
    <message>
        <source>Already exist images in image list.
Do you want to clear?</source>
        <translation>图像列表中已有图像。
是否清空？</translation>
    </message>
    <message>
        <source>Clear, then start scan</source>
        <translation>清空，然后开始扫描</translation>
    </message>
    <message>
        <source>Do NOT clear, then start scan</source>
        <translation>不清空，然后开始扫描</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ShownPage</name>
    <message>
        <source>The page cannot be shown: %1</source>
        <extracomment>%1 is the reason, e.g. &quot;File does not exist&quot;</extracomment>
        <translation>页面无法显示：%1</translation>
    </message>
</context>
<context>
    <name>ScanEnd</name>
    <message>
        <source>Do you want to continue scanning?</source>
        <translation>是否继续扫描？</translation>
    </message>
    <message>
        <source>This scan is complete. Do you want to continue scanning?</source>
        <translation>本次扫描已完成，是否继续扫描？</translation>
    </message>
</context>
<context>
    <name>DeviceTexts</name>
    <message>
        <source>The log was written to %1, but no program could show it. Open it with a text editor.</source>
        <extracomment>%1 is the log file's path</extracomment>
        <translation>日志已写入 %1，但没有可以显示它的程序。请用文本编辑器打开它。</translation>
    </message>
    <message>
        <source>The device returned an empty log; %1 holds nothing.</source>
        <extracomment>%1 is the log file's path</extracomment>
        <translation>设备返回的日志为空，%1 中没有内容。</translation>
    </message>
    <message>
        <source>The log could not be written to %1.</source>
        <extracomment>%1 is the log file's path</extracomment>
        <translation>无法将日志写入 %1。</translation>
    </message>
    <message>
        <source>Device is offline</source>
        <translation>设备离线</translation>
    </message>
    <message>
        <source>there is no paper in the feeder</source>
        <translation>进纸器中没有纸张</translation>
    </message>
    <message>
        <source>the scanner is busy</source>
        <translation>扫描仪正忙</translation>
    </message>
    <message>
        <location filename="DeviceTexts.cpp"/>
        <source>the scanner&apos;s settings window is open; close it first</source>
        <translation>扫描仪的设置窗口已打开，请先关闭它</translation>
    </message>
    <message>
        <source>Scan could not start: %1</source>
        <translation>扫描无法开始：%1</translation>
    </message>
    <message>
        <source>Baidu map access</source>
        <translation>百度地图访问</translation>
    </message>
    <message>
        <source>&lt;p&gt;Company GPS: &lt;a href=%1&gt;%2&lt;/p&gt;</source>
        <translation>&lt;p&gt;公司地图定位: &lt;a href=%1&gt;%2&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Company telephone: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;公司电话: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Company address: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;公司地址: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Company website: &lt;a href=%1&gt;%1&lt;/p&gt;</source>
        <translation>&lt;p&gt;公司网址: &lt;a href=%1&gt;%1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Vendor: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;制造商: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;DriverVer: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;版本号: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>The device does not support this operation</source>
        <translation>设备不支持此操作</translation>
    </message>
</context>
</TS>
