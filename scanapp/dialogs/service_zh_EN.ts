<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="zh_CN">
<context>
    <name>BusyRequestDialog</name>
    <message>
        <location filename="../../qtshared/BusyRequestDialog.cpp" line="34" />
        <source>Please wait</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <location filename="../../qtshared/BusyRequestDialog.cpp" line="47" />
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../qtshared/BusyRequestDialog.cpp" line="92" />
        <source>Cancelling...</source>
        <translation>Cancelling...</translation>
    </message>
    <message>
        <location filename="../../qtshared/BusyRequestDialog.cpp" line="79" />
        <source>The server could not be reached. Please check your network connection and try again.</source>
        <translation>The server could not be reached. Please check your network connection and try again.</translation>
    </message>
</context>
<context>
    <name>Dialog_Admin</name>
    <message>
        <location filename="Dialog_Admin.cpp" line="36" />
        <source>Account sign in</source>
        <translation>Account sign in</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="40" />
        <source>Account:</source>
        <translation>Account:</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="48" />
        <source>Administrator</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="50" />
        <source>password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="55" />
        <source>Type password</source>
        <translation>Type password</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="57" />
        <source>Show password</source>
        <translation>Show password</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="59" />
        <source>Sign In</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="62" />
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="97" />
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="98" />
        <source>Password incorrect. Please try again.</source>
        <translation>Password incorrect. Please try again.</translation>
    </message>
</context>
<context>
    <name>Dialog_ClrCache</name>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="78" />
        <source>Dialog</source>
        <translation>Cache settings</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="79" />
        <source>Cache path:</source>
        <translation>Cache path:</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="81" />
        <source>Cache occupied space:</source>
        <translation>Cache occupied space:</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="82" />
        <source>Number of files:</source>
        <translation>Number of files:</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="83" />
        <source>Clear Cache</source>
        <translation>Clear cache</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="84" />
        <source>ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="85" />
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="98" />
        <location filename="Dialog_ClrCache.cpp" line="108" />
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="99" />
        <source>No cached file is available</source>
        <translation>No cached file is available</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="102" />
        <source>Question</source>
        <translation>Ask</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="103" />
        <source>Main window contains temporary files, clear cache would remove all of them.
 Continue to clear?</source>
        <translation>The main window contains temporary files; clearing the cache removes all of them.
Continue?</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="109" />
        <source>Cache clear successfully.</source>
        <translation>Cache cleared.</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="111" />
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="112" />
        <source>Cache clear failed or incompletely clear.</source>
        <translation>Clearing the cache failed or was incomplete.</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="118" />
        <source>Browse directory</source>
        <translation>Browse directory</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="126" />
        <location filename="Dialog_ClrCache.cpp" line="131" />
        <source>tips</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="126" />
        <source>directory can not be empty</source>
        <translation>The folder cannot be empty</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="132" />
        <source>create cachePath failed: </source>
        <translation>Failed to create the cache folder: </translation>
    </message>
    <message>
        <extracomment>%1 is the cache folder's path</extracomment>
        <source>The cache folder %1 is a symbolic link to another folder. It is not cleared, so that nothing behind the link is deleted.</source>
        <translation>The cache folder %1 is a symbolic link to another folder. It is not cleared, so that nothing behind the link is deleted.</translation>
    </message>
</context>
<context>
    <name>Dialog_Feedback</name>
    <message>
        <location filename="Dialog_Feedback.cpp" line="20" />
        <source>feedback:</source>
        <translation>Feedback:</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="26" />
        <source>Please leave your valuable comments and suggestions (required field).</source>
        <translation>Please leave your valuable comments and suggestions (required).</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="29" />
        <source>contact:</source>
        <translation>Contact:</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="33" />
        <source>Please leave your phone number, QQ or email address (required field).</source>
        <translation>Please leave your phone number, QQ or email address (required).</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="38" />
        <source>submit</source>
        <translation>Submit</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="40" />
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="46" />
        <source>feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="55" />
        <location filename="Dialog_Feedback.cpp" line="60" />
        <location filename="Dialog_Feedback.cpp" line="71" />
        <source>error</source>
        <translation>Error</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="56" />
        <source>Comments and suggestions cannot be empty.</source>
        <translation>Comments and suggestions cannot be empty.</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="61" />
        <source>The contact information column cannot be empty.</source>
        <translation>The contact information cannot be empty.</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="69" />
        <source>tip</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="69" />
        <source>submit succeed.</source>
        <translation>Submitted.</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="71" />
        <source>submit failed.</source>
        <translation>Submission failed.</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="98" />
        <source>Sending your feedback...</source>
        <translation>Sending your feedback...</translation>
    </message>
</context>
<context>
    <name>Dialog_LogManager</name>
    <message>
        <location filename="Dialog_LogManager.cpp" line="34" />
        <source>Dialog</source>
        <translation>Log export</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="38" />
        <source>Directory...</source>
        <translation>Directory...</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="42" />
        <source>File Type:</source>
        <translation>File type:</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="44" />
        <source>All(*.*)</source>
        <translation>All(*.*)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="44" />
        <source>Image(*.jpg,*.bmp,*.png,*.tif)</source>
        <translation>Image(*.jpg,*.bmp,*.png,*.tif)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="44" />
        <source>PDF(*.pdf)</source>
        <translation>PDF(*.pdf)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="45" />
        <source>Text(*.txt)</source>
        <translation>Text(*.txt)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="45" />
        <source>Config(*.ini,*.xml)</source>
        <translation>Config(*.ini,*.xml)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="45" />
        <source>Website(*.html)</source>
        <translation>Website(*.html)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="46" />
        <source>VLlog(*.VLLog)</source>
        <translation>VLlog(*.VLLog)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="60" />
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="62" />
        <source>Export...</source>
        <translation>Export...</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="64" />
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="95" />
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="96" />
        <source>Please select file in the list.</source>
        <translation>Please select files in the list.</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="99" />
        <source>Choose saving path</source>
        <translation>Choose saving folder</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="104" />
        <location filename="Dialog_LogManager.cpp" line="123" />
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="104" />
        <source>Log files export finished.</source>
        <translation>Log files exported.</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="112" />
        <source>Question</source>
        <translation>Ask</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="113" />
        <source>All log files will be cleared.
Continue to clear?</source>
        <translation>All log files will be deleted.
Continue?</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="123" />
        <source>All log files cleared.</source>
        <translation>All log files deleted.</translation>
    </message>
</context>
<context>
    <name>Dialog_PasswordChange</name>
    <message>
        <location filename="Dialog_Admin.cpp" line="112" />
        <source>Change password</source>
        <translation>Change password</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="118" />
        <source>Old password:</source>
        <translation>Old password:</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="118" />
        <source>New password:</source>
        <translation>New password:</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="118" />
        <source>Confirm new password:</source>
        <translation>Confirm new password:</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="120" />
        <source>Type old password</source>
        <translation>Type old password</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="120" />
        <source>Type new password</source>
        <translation>Type new password</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="121" />
        <source>Retype new password</source>
        <translation>Retype new password</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="139" />
        <source>Show password</source>
        <translation>Show password</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="145" />
        <source>Password only allowed to use numbers, English and special characters.
Password length should between 8-20 charactors.</source>
        <translation>Only digits, English letters and special characters.
Passwords have 8 to 20 characters.</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="149" />
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="152" />
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="188" />
        <source>Password only allowed to use numbers, English and special characters.</source>
        <translation>Passwords may only use digits, English letters and special characters.</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="208" />
        <location filename="Dialog_Admin.cpp" line="214" />
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="209" />
        <source>Old password incorrect.
Please try again.</source>
        <translation>Old password incorrect.
Please try again.</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="215" />
        <source>New password and confirm password are not matched.
Please make sure the two passwords are the same.</source>
        <translation>The new password and its confirmation differ.
Please type the same password twice.</translation>
    </message>
</context>
<context>
    <name>Dialog_updateProgress</name>
    <message>
        <location filename="../../qtshared/Dialog_updateProgress.cpp" line="21" />
        <source>stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../../qtshared/Dialog_updateProgress.cpp" line="27" />
        <source>Dialog</source>
        <translation>Downloading installation package...</translation>
    </message>
</context>
<context>
    <name>Dialog_upgrade</name>
    <message>
        <location filename="Dialog_upgrade.cpp" line="23" />
        <source>upgrade the latest version</source>
        <translation>Update to the latest version</translation>
    </message>
    <message>
        <location filename="Dialog_upgrade.cpp" line="29" />
        <source>upgrade online</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <location filename="Dialog_upgrade.cpp" line="51" />
        <source>The current version is the latest!  The current version number is : </source>
        <translation>Currently the latest version! The version number is: </translation>
    </message>
    <message>
        <location filename="Dialog_upgrade.cpp" line="52" />
        <source>Discover the new version : </source>
        <translation>New version discovered: </translation>
    </message>
    <message>
        <location filename="Dialog_upgrade.cpp" line="52" />
        <source> ,the current version is : </source>
        <translation> , the current version is: </translation>
    </message>
    <message>
        <location filename="Dialog_upgrade.cpp" line="55" />
        <source>upgrade contents: 
</source>
        <translation>Update content: 
</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="UpdateCommand.cpp" line="67" />
        <source>tip</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <location filename="UpdateCommand.cpp" line="68" />
        <source>Other versions not available</source>
        <translation>No other versions obtained</translation>
    </message>
    <message>
        <source>The downloaded file is damaged; try again</source>
        <translation>The downloaded file is damaged; try again</translation>
    </message>
    <message>
        <location filename="UpdateCommand.cpp" line="69" />
        <source>Checking for updates...</source>
        <translation>Checking for updates...</translation>
    </message>
</context>
<context>
    <name>ServiceCommands</name>
    <message>
        <source>Question</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>Sure to sign out administrator account?</source>
        <translation>Sign out of the administrator account?</translation>
    </message>
    <message>
        <source>error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>start failed!</source>
        <translation>Failed to start!</translation>
    </message>
</context>
<context>
    <name>ServiceErrorBox</name>
    <message>
        <source>error</source>
        <translation>Error</translation>
    </message>
</context>
</TS>
