<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Dialog_WaitingOcr</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>gif</source>
        <translation>gif</translation>
    </message>
    <message>
        <source>text</source>
        <translation>text</translation>
    </message>
    <message>
        <source>Processing ocr...</source>
        <translation>Recognising text...</translation>
    </message>
    <message>
        <source>Ocr in progress, please wait...</source>
        <translation>Text recognition in progress, please wait...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>VORLASCAN scanning software</translation>
    </message>
    <message>
        <source>menu_file</source>
        <translation>File</translation>
    </message>
    <message>
        <source>menu_scan</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>menu_view</source>
        <translation>View</translation>
    </message>
    <message>
        <source>menu_Auto_Image_Size</source>
        <translation>Automatic image size</translation>
    </message>
    <message>
        <source>menu_page</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>menu_multiPages</source>
        <translation>Multiple pages</translation>
    </message>
    <message>
        <source>menu_image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>menuRotate</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>menu_user</source>
        <translation>User</translation>
    </message>
    <message>
        <source>menu_info</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>Tool bar</translation>
    </message>
    <message>
        <source>act_open</source>
        <translation>Open...</translation>
    </message>
    <message>
        <source>act_insert</source>
        <translation>Insert local file...</translation>
    </message>
    <message>
        <source>act_save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>act_saveAs</source>
        <translation>Save as...</translation>
    </message>
    <message>
        <source>act_Export</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>act_autoSave</source>
        <translation>Auto save</translation>
    </message>
    <message>
        <source>act_deleteFile</source>
        <translation>Delete selected item</translation>
    </message>
    <message>
        <source>act_closeFile</source>
        <translation>Close selected item</translation>
    </message>
    <message>
        <source>act_closeAll</source>
        <translation>Close all items</translation>
    </message>
    <message>
        <source>act_imageInfo</source>
        <translation>Image information...</translation>
    </message>
    <message>
        <source>act_exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>act_selectDevice</source>
        <translation>Select device source...</translation>
    </message>
    <message>
        <source>act_scannerSettings</source>
        <translation>Scan settings</translation>
    </message>
    <message>
        <source>act_acquire</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>act_acquireSingle</source>
        <translation>Scan single page</translation>
    </message>
    <message>
        <source>act_acquireInto</source>
        <translation>Scan to...</translation>
    </message>
    <message>
        <source>act_insertFromScanner</source>
        <translation>Insert from scan...</translation>
    </message>
    <message>
        <source>act_fullscreen</source>
        <translation>Fullscreen display</translation>
    </message>
    <message>
        <source>act_fitWindowSize</source>
        <translation>Fit view box size</translation>
    </message>
    <message>
        <source>act_fitWindowWidth</source>
        <translation>Fit view box width</translation>
    </message>
    <message>
        <source>act_realSize</source>
        <translation>Real size</translation>
    </message>
    <message>
        <source>act_zoomIn</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>act_zoomOut</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>act_toolBar</source>
        <translation>ToolBar</translation>
    </message>
    <message>
        <source>act_statusBar</source>
        <translation>Status bar</translation>
    </message>
    <message>
        <source>act_thumbnailBar</source>
        <translation>Thumbnail bar</translation>
    </message>
    <message>
        <source>act_colorInfo</source>
        <translation>Color information</translation>
    </message>
    <message>
        <source>act_previous</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>act_next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>act_first</source>
        <translation>First</translation>
    </message>
    <message>
        <source>act_last</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>act_openPageNum</source>
        <translation>Jump to...</translation>
    </message>
    <message>
        <source>act_previousPage</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>act_nextPage</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>act_firstPage</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>act_lastPage</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>act_sortPages</source>
        <translation>Book sorting</translation>
    </message>
    <message>
        <source>act_adjust</source>
        <translation>Brightness/ contrast/ gamma...</translation>
    </message>
    <message>
        <source>act_90Left</source>
        <translation>Rotate 90 degrees left</translation>
    </message>
    <message>
        <source>act_90Right</source>
        <translation>Rotate 90 degrees right</translation>
    </message>
    <message>
        <source>act_180</source>
        <translation>Rotate 180 degrees</translation>
    </message>
    <message>
        <source>act_multiRotate</source>
        <translation>Rotate multiple pages...</translation>
    </message>
    <message>
        <source>act_autoCrop</source>
        <translation>Crop/ Deskew/ Remove black box...</translation>
    </message>
    <message>
        <source>act_imageEdit</source>
        <translation>Image edit...</translation>
    </message>
    <message>
        <source>act_signIn</source>
        <translation>Login...</translation>
    </message>
    <message>
        <source>act_passwordChange</source>
        <translation>Change password...</translation>
    </message>
    <message>
        <source>act_signOut</source>
        <translation>Logout</translation>
    </message>
    <message>
        <source>act_log</source>
        <translation>Log management...</translation>
    </message>
    <message>
        <source>act_device_log</source>
        <translation>Export device log...</translation>
    </message>
    <message>
        <source>act_driver_log</source>
        <translation>Export drive log...</translation>
    </message>
    <message>
        <source>act_clrCache</source>
        <translation>Cache settings...</translation>
    </message>
    <message>
        <source>act_consume</source>
        <translation>Consumable status...</translation>
    </message>
    <message>
        <source>act_clearRoller</source>
        <translation>Clear roller count</translation>
    </message>
    <message>
        <source>act_feedback</source>
        <translation>Opinions and feedback...</translation>
    </message>
    <message>
        <source>act_update</source>
        <translation>Check for updates...</translation>
    </message>
    <message>
        <source>act_help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>act_about</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>act_enhanceText</source>
        <translation>Enhance text</translation>
    </message>
    <message>
        <source>VorlaScan</source>
        <translation>VORLASCAN scanning software</translation>
    </message>
    <message>
        <source>Please go to &apos;Menu Bar -&gt;Scan&apos; to select a device</source>
        <translation>Please go to the menu bar &apos;Scan -&gt;Select device source...&apos; to select a device</translation>
    </message>
    <message>
        <source>auto save</source>
        <translation>Auto save</translation>
    </message>
    <message>
        <source>when switching pictures, save the edited pictures directly without reminding</source>
        <translation>Do not show prompt and save the edited images directly when switching images.</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Multi-column display</translation>
    </message>
    <message>
        <source>Move To...</source>
        <translation>Move to...</translation>
    </message>
    <message>
        <source>Insert files</source>
        <translation>Insert file</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>tips</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>colorInfo enabled</source>
        <translation>Enable image information</translation>
    </message>
    <message>
        <source>colorInfo disenabled</source>
        <translation>Disable image information</translation>
    </message>
    <message>
        <source>toolBar displayed</source>
        <translation>Show toolbar</translation>
    </message>
    <message>
        <source>toolBar hidden</source>
        <translation>Hide toolbar</translation>
    </message>
    <message>
        <source>statusBar displayed</source>
        <translation>Show status bar</translation>
    </message>
    <message>
        <source>statusBar hidden</source>
        <translation>Hide status bar</translation>
    </message>
    <message>
        <source>thumbnailBar enabled</source>
        <translation>Show thumbnail bar</translation>
    </message>
    <message>
        <source>thumbnailBar hidden</source>
        <translation>Hide thumbnail bar</translation>
    </message>
    <message>
        <source>enabling automatic saving</source>
        <translation>Enable auto save</translation>
    </message>
    <message>
        <source>cancel auto save</source>
        <translation>Cancel auto save</translation>
    </message>
    <message>
        <source>Automatically save the edited the edited iamge when switching pictures. To cancel, uncheck the menu item: image-&gt; automatically save</source>
        <translation>Save edited images automatically when switching images. If you want to cancel, please deselect the menu item: Auto save images.</translation>
    </message>
    <message>
        <source>modified, save it?</source>
        <translation>The page was modified. Save it?</translation>
    </message>
    <message>
        <source>file lost, remove it?</source>
        <translation>File lost; delete?</translation>
    </message>
    <message>
        <source>Open images</source>
        <translation>Open image</translation>
    </message>
    <message>
        <source>Insert images</source>
        <translation>Insert image</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Document missing! It would be deleted or renamed.</source>
        <translation>File lost! File may be deleted or renamed.</translation>
    </message>
    <message>
        <source>Device %1 is open</source>
        <translation>Device %1 is open</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>Device is offline</source>
        <translation>Device is offline</translation>
    </message>
    <message>
        <source>Open failed</source>
        <translation>Open failed</translation>
    </message>
    <message>
        <source>confirm operation</source>
        <translation>Confirm operation</translation>
    </message>
    <message>
        <source>are you sure to clear the roller count?</source>
        <translation>Are you sure to clear the roller count?</translation>
    </message>
    <message>
        <source>Roller scanned count reset failed.</source>
        <translation>Roller scanned count reset failed.</translation>
    </message>
    <message>
        <source>Roller scanned count has been set to 0.</source>
        <translation>Roller scanned count has been set to 0.</translation>
    </message>
    <message>
        <source>about %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <location filename="MainWindow.cpp"/>
        <source>Settings could not be saved: %1</source>
        <translation>Settings could not be saved: %1</translation>
    </message>
    <message>
        <extracomment>%1 is the manual's path</extracomment>
        <source>No program could open the manual %1. Open it with a PDF viewer.</source>
        <translation>No program could open the manual %1. Open it with a PDF viewer.</translation>
    </message>
    <message>
        <source>Select log file path</source>
        <translation>Select log file path</translation>
    </message>
    <message>
        <source>text(*.txt)</source>
        <translation>Text (*.txt)</translation>
    </message>
</context>
<context>
    <name>Widget_StatusBar</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>page</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>size</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>mousePos</source>
        <translation>Coordinates</translation>
    </message>
    <message>
        <source>zoom</source>
        <translation>Zoom</translation>
    </message>
</context>
</TS>
