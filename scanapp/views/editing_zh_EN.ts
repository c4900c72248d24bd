<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Dialog_ImageEditor</name>
    <message>
        <source>Dialog_ImageEditor</source>
        <translation>Image edit</translation>
    </message>
    <message>
        <source>rect</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>Rect</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>ellipse</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>line</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>arrow</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>LineWidth</source>
        <translation>Line width</translation>
    </message>
    <message>
        <source>1 pix</source>
        <translation>1 px</translation>
    </message>
    <message>
        <source>3 pix</source>
        <translation>3 px</translation>
    </message>
    <message>
        <source>5 pix</source>
        <translation>5 px</translation>
    </message>
    <message>
        <source>8 pix</source>
        <translation>8 px</translation>
    </message>
    <message>
        <source>TextSize</source>
        <translation>Text size</translation>
    </message>
    <message>
        <source>zoomin</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Zoomin</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>fit</source>
        <translation>Fit to window</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>zoomout</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Zoomout</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Dialog_ImgProc_Adjust</name>
    <message>
        <source>Adjust</source>
        <translation>Adjust</translation>
    </message>
    <message>
        <source>Show preview</source>
        <translation>Show preview</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>After</source>
        <translation>After</translation>
    </message>
    <message>
        <source>Apply to image</source>
        <translation>Apply to image</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>restore default</source>
        <translation>Restore defaults</translation>
    </message>
</context>
<context>
    <name>Dialog_ImgProc_AutoCrop</name>
    <message>
        <source>Dialog</source>
        <translation>Image crop</translation>
    </message>
    <message>
        <source>Auto crop</source>
        <translation>Auto crop</translation>
    </message>
    <message>
        <source>Auto correct skew</source>
        <translation>Auto deskew</translation>
    </message>
    <message>
        <source>Fill black frame type</source>
        <translation>Fill black border</translation>
    </message>
    <message>
        <source>Convex polygon</source>
        <translation>Convex</translation>
    </message>
    <message>
        <source>Concave polygon</source>
        <translation>Concave</translation>
    </message>
    <message>
        <source>Auto Color</source>
        <translation>Auto color</translation>
    </message>
    <message>
        <source>Default Color</source>
        <translation>Default color</translation>
    </message>
    <message>
        <source>Advanced parameters</source>
        <translation>Advanced parameters</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>Anti background noise</source>
        <translation>Background noise</translation>
    </message>
    <message>
        <source>Edge indent</source>
        <translation>Edge indent</translation>
    </message>
    <message>
        <source>Image crop</source>
        <translation>Image crop</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>restore default</source>
        <translation>Restore defaults</translation>
    </message>
</context>
<context>
    <name>Dialog_MultiRotate</name>
    <message>
        <source>Multiple rotation</source>
        <translation>Multiple rotation</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>90°</source>
        <translation>90° clockwise</translation>
    </message>
    <message>
        <source>180°</source>
        <translation>180°</translation>
    </message>
    <message>
        <source>-90°</source>
        <translation>90° counterclockwise</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>Current page</source>
        <translation>Current page</translation>
    </message>
    <message>
        <source>Selected pages</source>
        <translation>Selected pages</translation>
    </message>
    <message>
        <source>All odd pages</source>
        <translation>All odd pages</translation>
    </message>
    <message>
        <source>All even pages</source>
        <translation>All even pages</translation>
    </message>
    <message>
        <source>All pages</source>
        <translation>All pages</translation>
    </message>
    <message>
        <source>Attentions:
This operation will NOT rotate the files that may contain multiple pages, such as .pdf, .tif, etc.</source>
        <translation>Note:
This operation does not rotate files that may contain several pages, such as .pdf, .tif and .ofd files.</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Dialog_MultiRotateImageFile</name>
    <message>
        <source>Dialog</source>
        <translation>Batch rotate progress</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>operation success</source>
        <translation>Operation succeeded</translation>
    </message>
    <message>
        <source>multirotate operation failed: </source>
        <translation>Multiple rotation failed: </translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>Rotation stopped: %1 of %2 files rotated</source>
        <translation>Rotation stopped: %1 of %2 files rotated</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>Rotation stopped: %1 of 1 file rotated</source>
        <translation>Rotation stopped: %1 of 1 file rotated</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>%1 of %2 files rotated</source>
        <translation>%1 of %2 files rotated</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>%1 of 1 file rotated</source>
        <translation>%1 of 1 file rotated</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>Not rotated:</source>
        <translation>Not rotated:</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>a document (PDF, OFD)</source>
        <translation>a document (PDF, OFD)</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>a file of several pages</source>
        <translation>a file of several pages</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>and %1 more (see the log)</source>
        <translation>and %1 more (see the log)</translation>
    </message>
</context>
<context>
    <name>GraphicsScene</name>
    <message>
        <source>SongTi</source>
        <translation>Song</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Mono</source>
        <translation>Black and white</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gray scale</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>File path</source>
        <translation>File path</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>Creation date/time</source>
        <translation>Creation time</translation>
    </message>
    <message>
        <source>Modified date/time</source>
        <translation>Modification time</translation>
    </message>
    <message>
        <source>Accessed date/time</source>
        <translation>Access time</translation>
    </message>
    <message>
        <source>Not supported</source>
        <translation>Not supported</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>depth</source>
        <translation>Depth</translation>
    </message>
    <message>
        <source>Color model</source>
        <translation>Color mode</translation>
    </message>
    <message>
        <source>DPI</source>
        <translation>Pixels per inch</translation>
    </message>
    <message>
        <source>Print size</source>
        <translation>Print size</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
</context>
<context>
    <name>Widget_Imgproc_Base</name>
    <message>
        <source>Form</source>
        <translation>Adjustment</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>Gamma correction</source>
        <translation>Gamma correction</translation>
    </message>
</context>
</TS>
