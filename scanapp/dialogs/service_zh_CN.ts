<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="zh_CN">
<context>
    <name>BusyRequestDialog</name>
    <message>
        <location filename="../../qtshared/BusyRequestDialog.cpp" line="34" />
        <source>Please wait</source>
        <translation>请稍候</translation>
    </message>
    <message>
        <location filename="../../qtshared/BusyRequestDialog.cpp" line="47" />
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location filename="../../qtshared/BusyRequestDialog.cpp" line="92" />
        <source>Cancelling...</source>
        <translation>正在取消...</translation>
    </message>
    <message>
        <location filename="../../qtshared/BusyRequestDialog.cpp" line="79" />
        <source>The server could not be reached. Please check your network connection and try again.</source>
        <translation>无法连接到服务器，请检查网络连接后重试。</translation>
    </message>
</context>
<context>
    <name>Dialog_Admin</name>
    <message>
        <location filename="Dialog_Admin.cpp" line="36" />
        <source>Account sign in</source>
        <translation>账户登录</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="40" />
        <source>Account:</source>
        <translation>账户：</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="48" />
        <source>Administrator</source>
        <translation>管理员</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="50" />
        <source>password:</source>
        <translation>密码：</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="55" />
        <source>Type password</source>
        <translation>请输入密码</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="57" />
        <source>Show password</source>
        <translation>显示密码</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="59" />
        <source>Sign In</source>
        <translation>登录</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="62" />
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="97" />
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="98" />
        <source>Password incorrect. Please try again.</source>
        <translation>密码错误，请重试。</translation>
    </message>
</context>
<context>
    <name>Dialog_ClrCache</name>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="78" />
        <source>Dialog</source>
        <translation>缓存设置</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="79" />
        <source>Cache path:</source>
        <translation>缓存路径：</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="81" />
        <source>Cache occupied space:</source>
        <translation>缓存占用空间：</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="82" />
        <source>Number of files:</source>
        <translation>文件数量：</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="83" />
        <source>Clear Cache</source>
        <translation>清除缓存</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="84" />
        <source>ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="85" />
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="98" />
        <location filename="Dialog_ClrCache.cpp" line="108" />
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="99" />
        <source>No cached file is available</source>
        <translation>没有可用的缓存文件</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="102" />
        <source>Question</source>
        <translation>询问</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="103" />
        <source>Main window contains temporary files, clear cache would remove all of them.
 Continue to clear?</source>
        <translation>主窗口中含有临时文件，清除缓存将删除全部临时文件。
是否继续清除？</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="109" />
        <source>Cache clear successfully.</source>
        <translation>缓存清除成功。</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="111" />
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="112" />
        <source>Cache clear failed or incompletely clear.</source>
        <translation>缓存清除失败或未完全清除。</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="118" />
        <source>Browse directory</source>
        <translation>浏览目录</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="126" />
        <location filename="Dialog_ClrCache.cpp" line="131" />
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="126" />
        <source>directory can not be empty</source>
        <translation>目录不能为空</translation>
    </message>
    <message>
        <location filename="Dialog_ClrCache.cpp" line="132" />
        <source>create cachePath failed: </source>
        <translation>创建缓存路径失败：</translation>
    </message>
    <message>
        <extracomment>%1 is the cache folder's path</extracomment>
        <source>The cache folder %1 is a symbolic link to another folder. It is not cleared, so that nothing behind the link is deleted.</source>
        <translation>缓存文件夹 %1 是指向另一个文件夹的符号链接。为避免删除链接所指向的文件，不清除该文件夹。</translation>
    </message>
</context>
<context>
    <name>Dialog_Feedback</name>
    <message>
        <location filename="Dialog_Feedback.cpp" line="20" />
        <source>feedback:</source>
        <translation>反馈：</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="26" />
        <source>Please leave your valuable comments and suggestions (required field).</source>
        <translation>请留下您宝贵的意见和建议（必填）。</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="29" />
        <source>contact:</source>
        <translation>联系方式：</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="33" />
        <source>Please leave your phone number, QQ or email address (required field).</source>
        <translation>请留下您的电话号码、QQ或电子邮箱（必填）。</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="38" />
        <source>submit</source>
        <translation>提交</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="40" />
        <source>cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="46" />
        <source>feedback</source>
        <translation>意见反馈</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="55" />
        <location filename="Dialog_Feedback.cpp" line="60" />
        <location filename="Dialog_Feedback.cpp" line="71" />
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="56" />
        <source>Comments and suggestions cannot be empty.</source>
        <translation>意见和建议不能为空。</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="61" />
        <source>The contact information column cannot be empty.</source>
        <translation>联系方式不能为空。</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="69" />
        <source>tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="69" />
        <source>submit succeed.</source>
        <translation>提交成功。</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="71" />
        <source>submit failed.</source>
        <translation>提交失败。</translation>
    </message>
    <message>
        <location filename="Dialog_Feedback.cpp" line="98" />
        <source>Sending your feedback...</source>
        <translation>正在提交反馈...</translation>
    </message>
</context>
<context>
    <name>Dialog_LogManager</name>
    <message>
        <location filename="Dialog_LogManager.cpp" line="34" />
        <source>Dialog</source>
        <translation>日志导出</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="38" />
        <source>Directory...</source>
        <translation>目录...</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="42" />
        <source>File Type:</source>
        <translation>文件类型：</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="44" />
        <source>All(*.*)</source>
        <translation>所有文件(*.*)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="44" />
        <source>Image(*.jpg,*.bmp,*.png,*.tif)</source>
        <translation>图像(*.jpg,*.bmp,*.png,*.tif)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="44" />
        <source>PDF(*.pdf)</source>
        <translation>PDF(*.pdf)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="45" />
        <source>Text(*.txt)</source>
        <translation>文本(*.txt)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="45" />
        <source>Config(*.ini,*.xml)</source>
        <translation>配置(*.ini,*.xml)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="45" />
        <source>Website(*.html)</source>
        <translation>网页(*.html)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="46" />
        <source>VLlog(*.VLLog)</source>
        <translation>日志(*.VLLog)</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="60" />
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="62" />
        <source>Export...</source>
        <translation>导出...</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="64" />
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="95" />
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="96" />
        <source>Please select file in the list.</source>
        <translation>请在列表中选择文件。</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="99" />
        <source>Choose saving path</source>
        <translation>选择保存路径</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="104" />
        <location filename="Dialog_LogManager.cpp" line="123" />
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="104" />
        <source>Log files export finished.</source>
        <translation>日志文件导出完成。</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="112" />
        <source>Question</source>
        <translation>询问</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="113" />
        <source>All log files will be cleared.
Continue to clear?</source>
        <translation>将清除所有日志文件。
是否继续清除？</translation>
    </message>
    <message>
        <location filename="Dialog_LogManager.cpp" line="123" />
        <source>All log files cleared.</source>
        <translation>所有日志文件已清除。</translation>
    </message>
</context>
<context>
    <name>Dialog_PasswordChange</name>
    <message>
        <location filename="Dialog_Admin.cpp" line="112" />
        <source>Change password</source>
        <translation>修改密码</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="118" />
        <source>Old password:</source>
        <translation>旧密码：</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="118" />
        <source>New password:</source>
        <translation>新密码：</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="118" />
        <source>Confirm new password:</source>
        <translation>确认新密码：</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="120" />
        <source>Type old password</source>
        <translation>请输入旧密码</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="120" />
        <source>Type new password</source>
        <translation>请输入新密码</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="121" />
        <source>Retype new password</source>
        <translation>请再次输入新密码</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="139" />
        <source>Show password</source>
        <translation>显示密码</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="145" />
        <source>Password only allowed to use numbers, English and special characters.
Password length should between 8-20 charactors.</source>
        <translation>密码只能使用数字、英文字母和特殊字符。
密码长度应为8-20个字符。</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="149" />
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="152" />
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="188" />
        <source>Password only allowed to use numbers, English and special characters.</source>
        <translation>密码只能使用数字、英文字母和特殊字符。</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="208" />
        <location filename="Dialog_Admin.cpp" line="214" />
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="209" />
        <source>Old password incorrect.
Please try again.</source>
        <translation>旧密码错误。
请重试。</translation>
    </message>
    <message>
        <location filename="Dialog_Admin.cpp" line="215" />
        <source>New password and confirm password are not matched.
Please make sure the two passwords are the same.</source>
        <translation>新密码与确认密码不一致。
请确保两次输入的密码相同。</translation>
    </message>
</context>
<context>
    <name>Dialog_updateProgress</name>
    <message>
        <location filename="../../qtshared/Dialog_updateProgress.cpp" line="21" />
        <source>stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../../qtshared/Dialog_updateProgress.cpp" line="27" />
        <source>Dialog</source>
        <translation>安装包下载中...</translation>
    </message>
</context>
<context>
    <name>Dialog_upgrade</name>
    <message>
        <location filename="Dialog_upgrade.cpp" line="23" />
        <source>upgrade the latest version</source>
        <translation>升级到最新版本</translation>
    </message>
    <message>
        <location filename="Dialog_upgrade.cpp" line="29" />
        <source>upgrade online</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <location filename="Dialog_upgrade.cpp" line="51" />
        <source>The current version is the latest!  The current version number is : </source>
        <translation>当前为最新版本！版本号为：</translation>
    </message>
    <message>
        <location filename="Dialog_upgrade.cpp" line="52" />
        <source>Discover the new version : </source>
        <translation>发现新版本：</translation>
    </message>
    <message>
        <location filename="Dialog_upgrade.cpp" line="52" />
        <source> ,the current version is : </source>
        <translation>，当前版本为：</translation>
    </message>
    <message>
        <location filename="Dialog_upgrade.cpp" line="55" />
        <source>upgrade contents: 
</source>
        <translation>更新内容：
</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="UpdateCommand.cpp" line="67" />
        <source>tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <location filename="UpdateCommand.cpp" line="68" />
        <source>Other versions not available</source>
        <translation>未获取到其他版本</translation>
    </message>
    <message>
        <source>The downloaded file is damaged; try again</source>
        <translation>下载的文件已损坏，请重试</translation>
    </message>
    <message>
        <location filename="UpdateCommand.cpp" line="69" />
        <source>Checking for updates...</source>
        <translation>正在检查更新...</translation>
    </message>
</context>
<context>
    <name>ServiceCommands</name>
    <message>
        <source>Question</source>
        <translation>询问</translation>
    </message>
    <message>
        <source>Sure to sign out administrator account?</source>
        <translation>确定要退出管理员账户吗？</translation>
    </message>
    <message>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>start failed!</source>
        <translation>启动安装程序失败！</translation>
    </message>
</context>
<context>
    <name>ServiceErrorBox</name>
    <message>
        <source>error</source>
        <translation>错误</translation>
    </message>
</context>
</TS>
