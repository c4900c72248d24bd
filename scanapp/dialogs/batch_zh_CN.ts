<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Dialog_AquireInto</name>
    <message>
        <location filename="Dialog_AquireInto.ui" line="6"/>
        <source>Batch scanning</source>
        <translation>批量扫描</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="9"/>
        <source>configuration scheme management</source>
        <translation>配置方案管理</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="11"/>
        <source>existing configuration scheme</source>
        <translation>已有配置方案</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="13"/>
        <source>found scheme</source>
        <translation>新建方案</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="13"/>
        <source>change name</source>
        <translation>重命名</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="14"/>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="14"/>
        <source>delete all configurations</source>
        <translation>删除所有配置</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="15"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="15"/>
        <source>Restore Defaults</source>
        <translation>恢复默认</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="19"/>
        <source>Directory</source>
        <translation>目录</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="19"/>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="20"/>
        <source>Use subfolder based on current date</source>
        <translation>按当前日期建立子文件夹</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="21"/>
        <source>Use subfolder based on blank pages</source>
        <translation>按空白页建立子文件夹</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="22"/>
        <source>Use subfolder based on image color type</source>
        <translation>按图像颜色类型建立子文件夹</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="23"/>
        <source>File name</source>
        <translation>文件名</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="24"/>
        <source>File name index</source>
        <translation>文件名序号</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="26"/>
        <source>Start index</source>
        <translation>起始序号</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="27"/>
        <source>Digit(s)</source>
        <translation>位数</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="27"/>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="27"/>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="27"/>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="27"/>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="27"/>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="27"/>
        <source>e.g. &apos;VLScan001&apos;</source>
        <translation>例如：&apos;VLScan001&apos;</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="28"/>
        <source>Even and odd pages</source>
        <translation>奇偶页</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="28"/>
        <source>Odd pages</source>
        <translation>奇数页</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="28"/>
        <source>Even pages</source>
        <translation>偶数页</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="30"/>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="30"/>
        <source>Compression option</source>
        <translation>压缩选项</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="32"/>
        <source>Save as multipages (TIFF/PDF/OFD/GIF)</source>
        <translation>保存为多页文件 (TIFF/PDF/OFD/GIF)</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="33"/>
        <source>所有页</source>
        <translation>所有页</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="34"/>
        <source>用户自定义页数</source>
        <translation>用户自定义页数</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="37"/>
        <source>Ok and Scan</source>
        <translation>确定并扫描</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="37"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="221"/>
        <source>scheme %1</source>
        <extracomment>the name offered for a new batch-scan scheme; %1 counts 1, 2, ...</extracomment>
        <translation>方案%1</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="139"/>
        <source>e.g. &apos;%1%2&apos;</source>
        <extracomment>%1 is the file-name prefix, %2 the padded start index</extracomment>
        <translation>例如：&apos;%1%2&apos;</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="185"/>
        <source>Browse directory</source>
        <translation>浏览目录</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="202"/>
        <location filename="Dialog_AquireInto.cpp" line="206"/>
        <location filename="Dialog_AquireInto.cpp" line="211"/>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="202"/>
        <source>The content can not be empty</source>
        <translation>内容不能为空</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="207"/>
        <source>The configuration scheme already exists</source>
        <translation>该配置方案已存在</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="212"/>
        <source>This name can not be used for a configuration scheme</source>
        <translation>此名称不能用作配置方案名</translation>
    </message>
</context>
<context>
    <name>Dialog_Export</name>
    <message>
        <location filename="Dialog_Export.ui" line="6"/>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="11"/>
        <source>Page Range</source>
        <translation>页面范围</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="15"/>
        <source>Nominate Pages(example:1,3,6 or 3-6)</source>
        <translation>指定页(例如：1,3,6 或 3-6)</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="17"/>
        <source>Chosen Pages</source>
        <translation>选中页</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="19"/>
        <source>All Pages</source>
        <translation>所有页</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="24"/>
        <source>Page:</source>
        <translation>页：</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="34"/>
        <source>Save as multipages (TIFF/PDF/OFD/GIF/RTF)</source>
        <translation>保存为多页文件 (TIFF/PDF/OFD/GIF/RTF)</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="36"/>
        <source>Ocr type:</source>
        <translation>识别类型：</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="38"/>
        <source>Compression Option</source>
        <translation>压缩选项</translation>
    </message>
    <message>
        <location filename="Dialog_Export.cpp" line="118"/>
        <source>Input is not valid.
Page range will be &apos;Chosen Pages&apos;.</source>
        <translation>输入无效。
页面范围将为“选中页”。</translation>
    </message>
</context>
<context>
    <name>Dialog_ExportImageFile</name>
    <message>
        <location filename="Dialog_ExportImageFile.ui" line="6"/>
        <source>Dialog</source>
        <translation>导出进度</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.ui" line="13"/>
        <source>stop</source>
        <translation>停止导出</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp" line="85"/>
        <source>export succeed</source>
        <translation>导出成功</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp" line="87"/>
        <location filename="Dialog_ExportImageFile.cpp" line="89"/>
        <location filename="Dialog_ExportImageFile.cpp" line="91"/>
        <source>export failed: </source>
        <translation>导出失败： </translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp" line="87"/>
        <source>the output would replace a file being exported</source>
        <translation>输出文件会覆盖正在导出的文件</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp" line="89"/>
        <source>stopped before the first page</source>
        <translation>在第一页之前已停止</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp"/>
        <source>export stopped, nothing was written</source>
        <translation>导出已停止，未写入任何文件</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp"/>
        <source>Recognising text: page %1 of %2</source>
        <extracomment>the text on the progress bar while a document is recognised; %1 is the page being read, %2 the number of pages</extracomment>
        <translation>正在识别文字：第 %1 页，共 %2 页</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp" line="93"/>
        <source>tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp"/>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 已存在。
要替换它吗？</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp"/>
        <source>%1 of the files this export writes already exist in %2.
Do you want to replace them?</source>
        <translation>本次导出要写的文件中有 %1 个已存在于 %2。
是否替换？</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp"/>
        <source>Question</source>
        <translation>询问</translation>
    </message>
</context>
<context>
    <name>Dialog_Input</name>
    <message>
        <location filename="Dialog_Input.ui" line="6"/>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <location filename="Dialog_Input.ui" line="10"/>
        <source>输入：</source>
        <translation>输入：</translation>
    </message>
    <message>
        <location filename="Dialog_Input.ui" line="17"/>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <location filename="Dialog_Input.ui" line="18"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location filename="Dialog_Input.cpp" line="10"/>
        <source>configuration scheme name change</source>
        <translation>配置方案重命名</translation>
    </message>
    <message>
        <location filename="Dialog_Input.cpp"/>
        <source>new configuration scheme name</source>
        <translation>新建配置方案</translation>
    </message>
    <message>
        <location filename="Dialog_Input.cpp" line="26"/>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location filename="Dialog_Input.cpp" line="26"/>
        <source>The content can not be empty</source>
        <translation>内容不能为空</translation>
    </message>
</context>
<context>
    <name>Dialog_InsertIndex</name>
    <message>
        <location filename="Dialog_InsertIndex.ui" line="6"/>
        <source>Insert index selection</source>
        <translation>插入位置选择</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.ui" line="10"/>
        <source>Insert location</source>
        <translation>插入位置</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.ui" line="12"/>
        <source>Before first page</source>
        <translation>第一页之前</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.ui" line="13"/>
        <source>Before current page</source>
        <translation>当前页之前</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.ui" line="14"/>
        <source>After current page</source>
        <translation>当前页之后</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.ui" line="15"/>
        <source>After last page</source>
        <translation>最后一页之后</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.cpp" line="19"/>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.cpp" line="20"/>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>Dialog_SaveAs</name>
    <message>
        <location filename="Dialog_SaveAs.ui" line="6"/>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
    <message>
        <location filename="Dialog_SaveAs.ui" line="11"/>
        <source>Use subfolder based on current date</source>
        <translation>按当前日期建立子文件夹</translation>
    </message>
    <message>
        <location filename="Dialog_SaveAs.ui" line="13"/>
        <source>Ocr type:</source>
        <translation>识别类型：</translation>
    </message>
    <message>
        <location filename="Dialog_SaveAs.ui" line="15"/>
        <source>Compression Option</source>
        <translation>压缩选项</translation>
    </message>
    <message>
        <location filename="Dialog_SaveAs.cpp" line="32"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location filename="Dialog_SaveAs.cpp"/>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 已存在。
要替换它吗？</translation>
    </message>
    <message>
        <location filename="Dialog_SaveAs.cpp"/>
        <source>Question</source>
        <translation>询问</translation>
    </message>
</context>
<context>
    <name>Dialog_SaveMessageBox</name>
    <message>
        <location filename="Dialog_SaveMessageBox.ui" line="6"/>
        <source>Dialog</source>
        <translation>询问</translation>
    </message>
    <message>
        <location filename="Dialog_SaveMessageBox.ui" line="18"/>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <location filename="Dialog_SaveMessageBox.ui" line="19"/>
        <source>Yes to All</source>
        <translation>全部是</translation>
    </message>
    <message>
        <location filename="Dialog_SaveMessageBox.ui" line="20"/>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <location filename="Dialog_SaveMessageBox.ui" line="21"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location filename="Dialog_SaveMessageBox.cpp" line="10"/>
        <source>modified, save it?</source>
        <translation>页面已修改，是否保存？</translation>
    </message>
    <message>
        <location filename="Dialog_SaveMessageBox.cpp" line="11"/>
        <source>save, do not remind again</source>
        <translation>保存，不再提醒</translation>
    </message>
</context>
<context>
    <name>Dialog_WriteSettings</name>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="6"/>
        <source>Write Settings</source>
        <translation>保存设置</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="10"/>
        <source>Compression for black&amp;white picture</source>
        <translation>黑白图像压缩方式</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="12"/>
        <location filename="Dialog_WriteSettings.ui" line="18"/>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="13"/>
        <location filename="Dialog_WriteSettings.ui" line="19"/>
        <source>LZW</source>
        <translation>LZW</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="14"/>
        <source>CCITT G4</source>
        <translation>CCITT G4</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="16"/>
        <source>Compression for color picture</source>
        <translation>彩色图像压缩方式</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="20"/>
        <source>JPEG</source>
        <translation>JPEG</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="27"/>
        <source>Quality</source>
        <translation>质量</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="28"/>
        <source>Lowest</source>
        <translation>最低</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="36"/>
        <source>Best</source>
        <translation>最佳</translation>
    </message>
</context>
<context>
    <name>EmbeddedFileDialog</name>
    <message>
        <source>A file name cannot contain any of these characters:
\ / : * ? &quot; &lt; &gt; |</source>
        <translation>文件名不能包含下列任何字符：
\ / : * ? &quot; &lt; &gt; |</translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation>文件名无效</translation>
    </message>
</context>
</TS>
