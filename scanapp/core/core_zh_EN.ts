<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BatchRecovery</name>
    <message>
        <source>1 page of a batch scan that was interrupted in %1 could not be saved yet: %2; it is kept there for the next start</source>
        <translation>1 page of a batch scan that was interrupted in %1 could not be saved yet: %2; it is kept there for the next start</translation>
    </message>
    <message>
        <source>%1 pages of a batch scan that was interrupted in %2 could not be saved yet: %3; they are kept there for the next start</source>
        <translation>%1 pages of a batch scan that was interrupted in %2 could not be saved yet: %3; they are kept there for the next start</translation>
    </message>
    <message>
        <source>its pages are no longer in this folder (%1 was moved, renamed or removed); they were not found</source>
        <translation>its pages are no longer in this folder (%1 was moved, renamed or removed); they were not found</translation>
    </message>
    <message>
        <source>its folder %1 holds no pages of a batch; it was left as it is</source>
        <translation>its folder %1 holds no pages of a batch; it was left as it is</translation>
    </message>
    <message>
        <source>Pages %1 of %2, a batch scan that was interrupted, could not be read</source>
        <translation>Pages %1 of %2, a batch scan that was interrupted, could not be read</translation>
    </message>
    <message>
        <location filename="BatchRecovery.cpp"/>
        <source>Page %1 of %2, a batch scan that was interrupted, could not be read</source>
        <translation>Page %1 of %2, a batch scan that was interrupted, could not be read</translation>
    </message>
    <message>
        <source>The pages of a batch scan that was interrupted were saved as %1</source>
        <translation>The pages of a batch scan that was interrupted were saved as %1</translation>
    </message>
    <message>
        <source>A batch scan that was interrupted in %1 cannot be taken up: %2</source>
        <translation>A batch scan that was interrupted in %1 cannot be taken up: %2</translation>
    </message>
    <message>
        <source>Text recognition of a batch scan that was interrupted did not end: %1</source>
        <translation>Text recognition of a batch scan that was interrupted did not end: %1</translation>
    </message>
    <message>
        <source>its record names no batch journal</source>
        <translation>its record names no batch journal</translation>
    </message>
    <message>
        <source>its folder cannot be found; its pages are kept for when it is back</source>
        <translation>its folder cannot be found; its pages are kept for when it is back</translation>
    </message>
    <message>
        <source>its folder cannot be opened: %1</source>
        <translation>its folder cannot be opened: %1</translation>
    </message>
    <message>
        <source>something else has taken the name of its folder; that was left as it is</source>
        <translation>something else has taken the name of its folder; that was left as it is</translation>
    </message>
    <message>
        <source>it cannot be opened: %1</source>
        <translation>it cannot be opened: %1</translation>
    </message>
    <message>
        <source>it belongs to another user; it was left as it is</source>
        <translation>it belongs to another user; it was left as it is</translation>
    </message>
    <message>
        <source>its description names no file of a batch; its pages are kept</source>
        <translation>its description names no file of a batch; its pages are kept</translation>
    </message>
</context>
<context>
    <name>SaveCommands</name>
    <message>
        <source>Recognising the text of the page for %1...</source>
        <extracomment>%1 is the name of the document being written</extracomment>
        <translation>Recognising the text of the page for %1...</translation>
    </message>
    <message>
        <source>The text recognition was stopped; nothing was written</source>
        <translation>The text recognition was stopped; nothing was written</translation>
    </message>
    <message>
        <source>%1 is a document: the edited page is not saved automatically; save it with Save As</source>
        <translation>%1 is a document: the edited page is not saved automatically; save it with Save As</translation>
    </message>
    <message>
        <source>Please select at least one picture before export</source>
        <translation>Please select at least one image and then export</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>find savePath in thumbnail</source>
        <translation>Image name already exists in the list</translation>
    </message>
    <message>
        <source>save succeed</source>
        <translation>Saved successfully</translation>
    </message>
    <message>
        <source>save image doc failed: </source>
        <translation>Failed to save image: </translation>
    </message>
    <message>
        <source>no write permission for %1</source>
        <translation>no write permission for %1</translation>
    </message>
    <message>
        <source>%1 has other names (hard links), which would keep the old content</source>
        <translation>%1 has other names (hard links), which would keep the old content</translation>
    </message>
</context>
<context>
    <name>WindowClosing</name>
    <message>
        <source>tips</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>Are you sure to close?</source>
        <translation>Are you sure to close?</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Device is Running!
Please finish scanning first.</source>
        <translation>The device is scanning!
Please finish scanning first.</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>There are pictures that have not been saved.
Are you sure to close?</source>
        <translation>There are images that have not been saved.
Are you sure to close?</translation>
    </message>
</context>
<context>
    <name>OcrQueue</name>
    <message>
        <source>%1 holds the scanned pages without text</source>
        <translation>%1 holds the scanned pages without text</translation>
    </message>
    <message>
        <source>%1 was renamed to %2</source>
        <translation>%1 was renamed to %2</translation>
    </message>
    <message>
        <source>%1 keeps its scanned pages</source>
        <translation>%1 keeps its scanned pages</translation>
    </message>
    <message>
        <source>Text recognition failed for %1 scanned files: %2</source>
        <translation>Text recognition failed for %1 scanned files: %2</translation>
    </message>
    <message>
        <location filename="OcrQueue.cpp"/>
        <source>Text recognition failed for 1 scanned file: %1</source>
        <translation>Text recognition failed for 1 scanned file: %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="SaveRules.cpp" line="19"/>
        <source>Out of memory</source>
        <translation>Insufficient memory</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="20"/>
        <source>Insufficient access rights</source>
        <translation>Insufficient file access permissions</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="21"/>
        <source>File does not exist</source>
        <translation>File does not exist</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="22"/>
        <source>Failed to load dynamic library</source>
        <translation>Failed to load dynamic library</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="23"/>
        <source>File data error</source>
        <translation>File data error</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="24"/>
        <source>Image format processing error</source>
        <translation>Image format processing error</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="25"/>
        <source>Image processing failed</source>
        <translation>Image processing failed</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="26"/>
        <source>Ocr init failed</source>
        <translation>OCR initialization error</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="27"/>
        <source>Ocr failed</source>
        <translation>OCR failed</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp" line="29"/>
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message>
        <location filename="../shared/BatchFileNaming.cpp" line="21"/>
        <source>binary</source>
        <translation>binary</translation>
    </message>
    <message>
        <location filename="../shared/BatchFileNaming.cpp" line="22"/>
        <source>gray</source>
        <translation>gray</translation>
    </message>
    <message>
        <location filename="../shared/BatchFileNaming.cpp" line="23"/>
        <source>rgb</source>
        <translation>rgb</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>Not enough disk space</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>File name too long</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>The folder does not exist</source>
        <translation>The folder does not exist</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>The folder is read-only</source>
        <translation>The folder is read-only</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>A file of that name already exists</source>
        <translation>A file of that name already exists</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>The file is read-only</source>
        <translation>The file is read-only</translation>
    </message>
    <message>
        <location filename="SaveRules.cpp"/>
        <source>The file has other names (hard links) that would keep the old content</source>
        <translation>The file has other names (hard links) that would keep the old content</translation>
    </message>
</context>
<context>
    <name>ScanPageWriter</name>
    <message>
        <location filename="ScanPageWriter.cpp" line="216"/>
        <source>1 scanned page could not be saved: %1</source>
        <extracomment>%1 is the reason</extracomment>
        <translation>1 scanned page could not be saved: %1</translation>
    </message>
    <message>
        <location filename="ScanPageWriter.cpp" line="216"/>
        <source>%1 scanned pages could not be saved: %2</source>
        <extracomment>%1 is the number of pages (two or more), %2 the reason</extracomment>
        <translation>%1 scanned pages could not be saved: %2</translation>
    </message>
    <message>
        <source>the transfer from the scanner failed</source>
        <translation>the transfer from the scanner failed</translation>
    </message>
    <message>
        <source>1 scanned page could not be saved: %1 (page %2)</source>
        <extracomment>%1 is the reason, %2 the page&apos;s number in the scan</extracomment>
        <translation>1 scanned page could not be saved: %1 (page %2)</translation>
    </message>
    <message>
        <source>%1 scanned pages could not be saved: %2 (pages %3)</source>
        <extracomment>%1 is the number of pages (two or more), %2 the reason, %3 their numbers in the scan</extracomment>
        <translation>%1 scanned pages could not be saved: %2 (pages %3)</translation>
    </message>
    <message>
        <source>1 scanned page could not be saved yet: %1 (page %2); it is kept in %3 and saved as %4 at the next start</source>
        <extracomment>%1 is the reason, %2 the page&apos;s number in the scan, %3 a folder, %4 a file name</extracomment>
        <translation>1 scanned page could not be saved yet: %1 (page %2); it is kept in %3 and saved as %4 at the next start</translation>
    </message>
    <message>
        <source>%1 scanned pages could not be saved yet: %2 (pages %3); they are kept in %4 and saved as %5 at the next start</source>
        <extracomment>%1 is the number of pages (two or more), %2 the reason, %3 their numbers in the scan, %4 a folder, %5 a file name</extracomment>
        <translation>%1 scanned pages could not be saved yet: %2 (pages %3); they are kept in %4 and saved as %5 at the next start</translation>
    </message>
    <message>
        <source>Page %1 was saved in %2</source>
        <extracomment>%1 is the page&apos;s number in the scan, %2 a file</extracomment>
        <translation>Page %1 was saved in %2</translation>
    </message>
    <message>
        <source>Pages %1 were saved in %2</source>
        <extracomment>%1 lists the pages&apos; numbers in the scan, %2 is a file</extracomment>
        <translation>Pages %1 were saved in %2</translation>
    </message>
</context>
<context>
    <name>ScanSession</name>
    <message>
        <source>Paper jam before the first page: clear the jam, then continue.</source>
        <translation>Paper jam before the first page: clear the jam, then continue.</translation>
    </message>
    <message>
        <source>Paper jam after page %1: clear the jam, then continue.</source>
        <extracomment>%1 is the number of the last page the scanner fed</extracomment>
        <translation>Paper jam after page %1: clear the jam, then continue.</translation>
    </message>
    <message>
        <source>Two sheets were fed at once before the first page: put them back, then continue.</source>
        <translation>Two sheets were fed at once before the first page: put them back, then continue.</translation>
    </message>
    <message>
        <source>Two sheets were fed at once after page %1: put them back, then continue.</source>
        <extracomment>%1 is the number of the last page the scanner fed</extracomment>
        <translation>Two sheets were fed at once after page %1: put them back, then continue.</translation>
    </message>
    <message>
        <source>The scanner was disconnected before the first page.</source>
        <translation>The scanner was disconnected before the first page.</translation>
    </message>
    <message>
        <source>The scanner was disconnected after page %1.</source>
        <extracomment>%1 is the number of the last page the scanner fed</extracomment>
        <translation>The scanner was disconnected after page %1.</translation>
    </message>
</context>
<context>
    <name>SaveFileChoice</name>
    <message>
        <extracomment>%1 is the file's path</extracomment>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>Replace file</source>
        <translation>Replace file</translation>
    </message>
</context>
<context>
    <name>DeviceUserMgr</name>
    <message>
        <source>Load scanner driver failed: %1 is not set in %2.</source>
        <extracomment>%1 is the registry value (a key and a name), %2 the registry file it is looked up in</extracomment>
        <translation>Load scanner driver failed: %1 is not set in %2.</translation>
    </message>
    <message>
        <source>Load scanner driver failed: %1 does not exist (folder from %2).</source>
        <extracomment>%1 is the driver library's path, %2 the registry value that names its folder</extracomment>
        <translation>Load scanner driver failed: %1 does not exist (folder from %2).</translation>
    </message>
</context>
<context>
    <name>ScanChecks</name>
    <message>
        <source>cache path folder limit:%1</source>
        <translation>No write access to the cache folder: %1</translation>
    </message>
    <message>
        <source>aquireinto folder limit:%1</source>
        <translation>No write access to the scan folder: %1</translation>
    </message>
    <message>
        <source>error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>Detected that there is less than 1GB of disk space. Do you want to continue?</source>
        <translation>Less than 1 GB of disk space is left. Do you want to continue?</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>Already exist images in image list.
Do you want to clear?</source>
        <translation>There are already images in the list.
Do you want to clear them?</translation>
    </message>
    <message>
        <source>Clear, then start scan</source>
        <translation>Clear, then start scan</translation>
    </message>
    <message>
        <source>Do NOT clear, then start scan</source>
        <translation>Do NOT clear, then start scan</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ShownPage</name>
    <message>
        <source>The page cannot be shown: %1</source>
        <extracomment>%1 is the reason, e.g. &quot;File does not exist&quot;</extracomment>
        <translation>The page cannot be shown: %1</translation>
    </message>
</context>
<context>
    <name>ScanEnd</name>
    <message>
        <source>Do you want to continue scanning?</source>
        <translation>Do you want to continue scanning?</translation>
    </message>
    <message>
        <source>This scan is complete. Do you want to continue scanning?</source>
        <translation>This scan is complete. Do you want to continue scanning?</translation>
    </message>
</context>
<context>
    <name>DeviceTexts</name>
    <message>
        <source>The log was written to %1, but no program could show it. Open it with a text editor.</source>
        <extracomment>%1 is the log file's path</extracomment>
        <translation>The log was written to %1, but no program could show it. Open it with a text editor.</translation>
    </message>
    <message>
        <source>The device returned an empty log; %1 holds nothing.</source>
        <extracomment>%1 is the log file's path</extracomment>
        <translation>The device returned an empty log; %1 holds nothing.</translation>
    </message>
    <message>
        <source>The log could not be written to %1.</source>
        <extracomment>%1 is the log file's path</extracomment>
        <translation>The log could not be written to %1.</translation>
    </message>
    <message>
        <source>Device is offline</source>
        <translation>Device is offline</translation>
    </message>
    <message>
        <source>there is no paper in the feeder</source>
        <translation>there is no paper in the feeder</translation>
    </message>
    <message>
        <source>the scanner is busy</source>
        <translation>the scanner is busy</translation>
    </message>
    <message>
        <location filename="DeviceTexts.cpp"/>
        <source>the scanner&apos;s settings window is open; close it first</source>
        <translation>the scanner&apos;s settings window is open; close it first</translation>
    </message>
    <message>
        <source>Scan could not start: %1</source>
        <translation>Scan could not start: %1</translation>
    </message>
    <message>
        <source>Baidu map access</source>
        <translation>Baidu map access</translation>
    </message>
    <message>
        <source>&lt;p&gt;Company GPS: &lt;a href=%1&gt;%2&lt;/p&gt;</source>
        <translation>&lt;p&gt;Company GPS: &lt;a href=%1&gt;%2&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Company telephone: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;Company telephone: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Company address: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;Company address: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Company website: &lt;a href=%1&gt;%1&lt;/p&gt;</source>
        <translation>&lt;p&gt;Company website: &lt;a href=%1&gt;%1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Vendor: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;Vendor: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;DriverVer: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;VerSion: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>The device does not support this operation</source>
        <translation>The device does not support this operation</translation>
    </message>
</context>
</TS>
