<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Dialog_AquireInto</name>
    <message>
        <location filename="Dialog_AquireInto.ui" line="6"/>
        <source>Batch scanning</source>
        <translation>Batch scanning</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="9"/>
        <source>configuration scheme management</source>
        <translation>Scheme management</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="11"/>
        <source>existing configuration scheme</source>
        <translation>Existing schemes</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="13"/>
        <source>found scheme</source>
        <translation>New</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="13"/>
        <source>change name</source>
        <translation>Rename</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="14"/>
        <source>delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="14"/>
        <source>delete all configurations</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="15"/>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="15"/>
        <source>Restore Defaults</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="19"/>
        <source>Directory</source>
        <translation>Directory</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="19"/>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="20"/>
        <source>Use subfolder based on current date</source>
        <translation>Use subfolder based on current date</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="21"/>
        <source>Use subfolder based on blank pages</source>
        <translation>Use subfolder based on blank pages</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="22"/>
        <source>Use subfolder based on image color type</source>
        <translation>Use subfolder based on image color type</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="23"/>
        <source>File name</source>
        <translation>File name</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="24"/>
        <source>File name index</source>
        <translation>File name index</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="26"/>
        <source>Start index</source>
        <translation>Start index</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="27"/>
        <source>Digit(s)</source>
        <translation>Digits</translation>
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
        <translation>e.g. &apos;VLScan001&apos;</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="28"/>
        <source>Even and odd pages</source>
        <translation>Even and odd pages</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="28"/>
        <source>Odd pages</source>
        <translation>Odd pages</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="28"/>
        <source>Even pages</source>
        <translation>Even pages</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="30"/>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="30"/>
        <source>Compression option</source>
        <translation>Compression option</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="32"/>
        <source>Save as multipages (TIFF/PDF/OFD/GIF)</source>
        <translation>Save as multipages (TIFF/PDF/OFD/GIF)</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="33"/>
        <source>所有页</source>
        <translation>All pages</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="34"/>
        <source>用户自定义页数</source>
        <translation>User custom pages</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="37"/>
        <source>Ok and Scan</source>
        <translation>Ok and Scan</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.ui" line="37"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="221"/>
        <source>scheme %1</source>
        <extracomment>the name offered for a new batch-scan scheme; %1 counts 1, 2, ...</extracomment>
        <translation>scheme %1</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="139"/>
        <source>e.g. &apos;%1%2&apos;</source>
        <extracomment>%1 is the file-name prefix, %2 the padded start index</extracomment>
        <translation>e.g. &apos;%1%2&apos;</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="185"/>
        <source>Browse directory</source>
        <translation>Browse directory</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="202"/>
        <location filename="Dialog_AquireInto.cpp" line="206"/>
        <location filename="Dialog_AquireInto.cpp" line="211"/>
        <source>tips</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="202"/>
        <source>The content can not be empty</source>
        <translation>The content can not be empty</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="207"/>
        <source>The configuration scheme already exists</source>
        <translation>The configuration scheme already exists</translation>
    </message>
    <message>
        <location filename="Dialog_AquireInto.cpp" line="212"/>
        <source>This name can not be used for a configuration scheme</source>
        <translation>This name can not be used for a configuration scheme</translation>
    </message>
</context>
<context>
    <name>Dialog_Export</name>
    <message>
        <location filename="Dialog_Export.ui" line="6"/>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="11"/>
        <source>Page Range</source>
        <translation>Page Range</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="15"/>
        <source>Nominate Pages(example:1,3,6 or 3-6)</source>
        <translation>Nominate Pages(example:1,3,6 or 3-6)</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="17"/>
        <source>Chosen Pages</source>
        <translation>Chosen Pages</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="19"/>
        <source>All Pages</source>
        <translation>All Pages</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="24"/>
        <source>Page:</source>
        <translation>Page:</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="34"/>
        <source>Save as multipages (TIFF/PDF/OFD/GIF/RTF)</source>
        <translation>Save as multipages (TIFF/PDF/OFD/GIF/RTF)</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="36"/>
        <source>Ocr type:</source>
        <translation>Ocr type:</translation>
    </message>
    <message>
        <location filename="Dialog_Export.ui" line="38"/>
        <source>Compression Option</source>
        <translation>Compression Option</translation>
    </message>
    <message>
        <location filename="Dialog_Export.cpp" line="118"/>
        <source>Input is not valid.
Page range will be &apos;Chosen Pages&apos;.</source>
        <translation>Input is not valid.
Page range will be &apos;Chosen Pages&apos;.</translation>
    </message>
</context>
<context>
    <name>Dialog_ExportImageFile</name>
    <message>
        <location filename="Dialog_ExportImageFile.ui" line="6"/>
        <source>Dialog</source>
        <translation>Export progress</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.ui" line="13"/>
        <source>stop</source>
        <translation>Stop exporting</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp" line="85"/>
        <source>export succeed</source>
        <translation>Export succeeded</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp" line="87"/>
        <location filename="Dialog_ExportImageFile.cpp" line="89"/>
        <location filename="Dialog_ExportImageFile.cpp" line="91"/>
        <source>export failed: </source>
        <translation>Export failed: </translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp" line="87"/>
        <source>the output would replace a file being exported</source>
        <translation>The output would replace a file being exported</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp" line="89"/>
        <source>stopped before the first page</source>
        <translation>Stopped before the first page</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp"/>
        <source>export stopped, nothing was written</source>
        <translation>Export stopped, nothing was written</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp"/>
        <source>Recognising text: page %1 of %2</source>
        <extracomment>the text on the progress bar while a document is recognised; %1 is the page being read, %2 the number of pages</extracomment>
        <translation>Recognising text: page %1 of %2</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp" line="93"/>
        <source>tip</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp"/>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp"/>
        <source>%1 of the files this export writes already exist in %2.
Do you want to replace them?</source>
        <translation>%1 of the files this export writes already exist in %2.
Do you want to replace them?</translation>
    </message>
    <message>
        <location filename="Dialog_ExportImageFile.cpp"/>
        <source>Question</source>
        <translation>Ask</translation>
    </message>
</context>
<context>
    <name>Dialog_Input</name>
    <message>
        <location filename="Dialog_Input.ui" line="6"/>
        <source>Dialog</source>
        <translation>Rename configuration</translation>
    </message>
    <message>
        <location filename="Dialog_Input.ui" line="10"/>
        <source>输入：</source>
        <translation>Enter:</translation>
    </message>
    <message>
        <location filename="Dialog_Input.ui" line="17"/>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="Dialog_Input.ui" line="18"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="Dialog_Input.cpp" line="10"/>
        <source>configuration scheme name change</source>
        <translation>Rename configuration</translation>
    </message>
    <message>
        <location filename="Dialog_Input.cpp"/>
        <source>new configuration scheme name</source>
        <translation>New configuration</translation>
    </message>
    <message>
        <location filename="Dialog_Input.cpp" line="26"/>
        <source>tips</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <location filename="Dialog_Input.cpp" line="26"/>
        <source>The content can not be empty</source>
        <translation>The content can not be empty</translation>
    </message>
</context>
<context>
    <name>Dialog_InsertIndex</name>
    <message>
        <location filename="Dialog_InsertIndex.ui" line="6"/>
        <source>Insert index selection</source>
        <translation>Insert index selection</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.ui" line="10"/>
        <source>Insert location</source>
        <translation>Insert location</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.ui" line="12"/>
        <source>Before first page</source>
        <translation>Before first page</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.ui" line="13"/>
        <source>Before current page</source>
        <translation>Before current page</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.ui" line="14"/>
        <source>After current page</source>
        <translation>After current page</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.ui" line="15"/>
        <source>After last page</source>
        <translation>After last page</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.cpp" line="19"/>
        <source>ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="Dialog_InsertIndex.cpp" line="20"/>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Dialog_SaveAs</name>
    <message>
        <location filename="Dialog_SaveAs.ui" line="6"/>
        <source>Save As</source>
        <translation>Save As</translation>
    </message>
    <message>
        <location filename="Dialog_SaveAs.ui" line="11"/>
        <source>Use subfolder based on current date</source>
        <translation>Use subfolder based on current date</translation>
    </message>
    <message>
        <location filename="Dialog_SaveAs.ui" line="13"/>
        <source>Ocr type:</source>
        <translation>Ocr type:</translation>
    </message>
    <message>
        <location filename="Dialog_SaveAs.ui" line="15"/>
        <source>Compression Option</source>
        <translation>Compression Option</translation>
    </message>
    <message>
        <location filename="Dialog_SaveAs.cpp" line="32"/>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="Dialog_SaveAs.cpp"/>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <location filename="Dialog_SaveAs.cpp"/>
        <source>Question</source>
        <translation>Ask</translation>
    </message>
</context>
<context>
    <name>Dialog_SaveMessageBox</name>
    <message>
        <location filename="Dialog_SaveMessageBox.ui" line="6"/>
        <source>Dialog</source>
        <translation>Ask</translation>
    </message>
    <message>
        <location filename="Dialog_SaveMessageBox.ui" line="18"/>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <location filename="Dialog_SaveMessageBox.ui" line="19"/>
        <source>Yes to All</source>
        <translation>Yes to All</translation>
    </message>
    <message>
        <location filename="Dialog_SaveMessageBox.ui" line="20"/>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <location filename="Dialog_SaveMessageBox.ui" line="21"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="Dialog_SaveMessageBox.cpp" line="10"/>
        <source>modified, save it?</source>
        <translation>The page was modified. Save it?</translation>
    </message>
    <message>
        <location filename="Dialog_SaveMessageBox.cpp" line="11"/>
        <source>save, do not remind again</source>
        <translation>Save, don&apos;t ask again</translation>
    </message>
</context>
<context>
    <name>Dialog_WriteSettings</name>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="6"/>
        <source>Write Settings</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="10"/>
        <source>Compression for black&amp;white picture</source>
        <translation>Compression for black&amp;white picture</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="12"/>
        <location filename="Dialog_WriteSettings.ui" line="18"/>
        <source>None</source>
        <translation>None</translation>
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
        <translation>Compression for color picture</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="20"/>
        <source>JPEG</source>
        <translation>JPEG</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="27"/>
        <source>Quality</source>
        <translation>Quality</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="28"/>
        <source>Lowest</source>
        <translation>Lowest</translation>
    </message>
    <message>
        <location filename="Dialog_WriteSettings.ui" line="36"/>
        <source>Best</source>
        <translation>Best</translation>
    </message>
</context>
<context>
    <name>EmbeddedFileDialog</name>
    <message>
        <source>A file name cannot contain any of these characters:
\ / : * ? &quot; &lt; &gt; |</source>
        <translation>A file name cannot contain any of these characters:
\ / : * ? &quot; &lt; &gt; |</translation>
    </message>
    <message>
        <source>Invalid file name</source>
        <translation>Invalid file name</translation>
    </message>
</context>
</TS>
