<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Dialog_ImageEditor</name>
    <message>
        <source>Dialog_ImageEditor</source>
        <translation>图像编辑</translation>
    </message>
    <message>
        <source>rect</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>Rect</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>ellipse</source>
        <translation>椭圆</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>椭圆</translation>
    </message>
    <message>
        <source>line</source>
        <translation>直线</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>直线</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>画笔</translation>
    </message>
    <message>
        <source>arrow</source>
        <translation>箭头</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>箭头</translation>
    </message>
    <message>
        <source>text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>LineWidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>1 pix</source>
        <translation>1 像素</translation>
    </message>
    <message>
        <source>3 pix</source>
        <translation>3 像素</translation>
    </message>
    <message>
        <source>5 pix</source>
        <translation>5 像素</translation>
    </message>
    <message>
        <source>8 pix</source>
        <translation>8 像素</translation>
    </message>
    <message>
        <source>TextSize</source>
        <translation>字号</translation>
    </message>
    <message>
        <source>zoomin</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoomin</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>fit</source>
        <translation>适合窗口</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>适合</translation>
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
        <translation>缩小</translation>
    </message>
    <message>
        <source>Zoomout</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>Dialog_ImgProc_Adjust</name>
    <message>
        <source>Adjust</source>
        <translation>图像调整</translation>
    </message>
    <message>
        <source>Show preview</source>
        <translation>显示预览</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>调整前</translation>
    </message>
    <message>
        <source>After</source>
        <translation>调整后</translation>
    </message>
    <message>
        <source>Apply to image</source>
        <translation>应用到图像</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>restore default</source>
        <translation>恢复默认</translation>
    </message>
</context>
<context>
    <name>Dialog_ImgProc_AutoCrop</name>
    <message>
        <source>Dialog</source>
        <translation>图像裁切</translation>
    </message>
    <message>
        <source>Auto crop</source>
        <translation>自动裁切</translation>
    </message>
    <message>
        <source>Auto correct skew</source>
        <translation>自动纠偏</translation>
    </message>
    <message>
        <source>Fill black frame type</source>
        <translation>黑边填充</translation>
    </message>
    <message>
        <source>Convex polygon</source>
        <translation>凸多边形</translation>
    </message>
    <message>
        <source>Concave polygon</source>
        <translation>凹多边形</translation>
    </message>
    <message>
        <source>Auto Color</source>
        <translation>自动颜色</translation>
    </message>
    <message>
        <source>Default Color</source>
        <translation>默认颜色</translation>
    </message>
    <message>
        <source>Advanced parameters</source>
        <translation>高级参数</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>阈值</translation>
    </message>
    <message>
        <source>Anti background noise</source>
        <translation>背景去噪</translation>
    </message>
    <message>
        <source>Edge indent</source>
        <translation>边缘内缩</translation>
    </message>
    <message>
        <source>Image crop</source>
        <translation>图像裁切</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>restore default</source>
        <translation>恢复默认</translation>
    </message>
</context>
<context>
    <name>Dialog_MultiRotate</name>
    <message>
        <source>Multiple rotation</source>
        <translation>批量旋转</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>90°</source>
        <translation>顺时针 90°</translation>
    </message>
    <message>
        <source>180°</source>
        <translation>180°</translation>
    </message>
    <message>
        <source>-90°</source>
        <translation>逆时针 90°</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>页面</translation>
    </message>
    <message>
        <source>Current page</source>
        <translation>当前页</translation>
    </message>
    <message>
        <source>Selected pages</source>
        <translation>选中页</translation>
    </message>
    <message>
        <source>All odd pages</source>
        <translation>所有奇数页</translation>
    </message>
    <message>
        <source>All even pages</source>
        <translation>所有偶数页</translation>
    </message>
    <message>
        <source>All pages</source>
        <translation>所有页</translation>
    </message>
    <message>
        <source>Attentions:
This operation will NOT rotate the files that may contain multiple pages, such as .pdf, .tif, etc.</source>
        <translation>注意：
此操作不会旋转可能包含多页的文件，如 .pdf、.tif 等。</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>Dialog_MultiRotateImageFile</name>
    <message>
        <source>Dialog</source>
        <translation>批量旋转进度</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>operation success</source>
        <translation>操作成功</translation>
    </message>
    <message>
        <source>multirotate operation failed: </source>
        <translation>批量旋转失败： </translation>
    </message>
    <message>
        <source>tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>Rotation stopped: %1 of %2 files rotated</source>
        <translation>旋转已停止：已旋转 %2 个文件中的 %1 个</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>Rotation stopped: %1 of 1 file rotated</source>
        <translation>旋转已停止：已旋转 1 个文件中的 %1 个</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>%1 of %2 files rotated</source>
        <translation>已旋转 %2 个文件中的 %1 个</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>%1 of 1 file rotated</source>
        <translation>已旋转 1 个文件中的 %1 个</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>Not rotated:</source>
        <translation>未旋转：</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>a document (PDF, OFD)</source>
        <translation>文档（PDF、OFD）</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>a file of several pages</source>
        <translation>多页文件</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <location filename="editing/Dialog_MultiRotateImageFile.cpp"/>
        <source>and %1 more (see the log)</source>
        <translation>另有 %1 个（见日志）</translation>
    </message>
</context>
<context>
    <name>GraphicsScene</name>
    <message>
        <source>SongTi</source>
        <translation>宋体</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Mono</source>
        <translation>黑白</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>灰度</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>彩色</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>File path</source>
        <translation>文件路径</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>文件大小</translation>
    </message>
    <message>
        <source>Creation date/time</source>
        <translation>创建时间</translation>
    </message>
    <message>
        <source>Modified date/time</source>
        <translation>修改时间</translation>
    </message>
    <message>
        <source>Accessed date/time</source>
        <translation>访问时间</translation>
    </message>
    <message>
        <source>Not supported</source>
        <translation>不支持</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高度</translation>
    </message>
    <message>
        <source>depth</source>
        <translation>深度</translation>
    </message>
    <message>
        <source>Color model</source>
        <translation>色彩模式</translation>
    </message>
    <message>
        <source>DPI</source>
        <translation>每英寸像素点</translation>
    </message>
    <message>
        <source>Print size</source>
        <translation>打印尺寸</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>帧</translation>
    </message>
</context>
<context>
    <name>Widget_Imgproc_Base</name>
    <message>
        <source>Form</source>
        <translation>图像调整</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>对比度</translation>
    </message>
    <message>
        <source>Gamma correction</source>
        <translation>伽马校正</translation>
    </message>
</context>
</TS>
