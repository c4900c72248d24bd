// The program finds its scanner driver through the registry file beside it, whatever folder it is
// started from, and without that file says which registry value is missing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Runs the program copied into `folder` from another working folder, with no registry file named.
QString runFrom(const QString& folder) {
    const QString elsewhere = QDir::tempPath() + "/elsewhere";
    EXPECT_TRUE(QDir().mkpath(elsewhere));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VORLA_REGISTRY"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(elsewhere);
    child.start(folder + "/driver_child", QStringList());
    EXPECT_TRUE(child.waitForStarted());
    EXPECT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "nothing is written into the working folder";
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

QString programFolder(const QString& name) {
    const QString folder = QDir::tempPath() + "/" + name;
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(QFile::copy(QStringLiteral(VL_DRIVER_CHILD), folder + "/driver_child"));
    return folder;
}

TEST(Driver, FoundThroughTheRegistryFileBesideTheProgram) {
    if (QFileInfo::exists(QStringLiteral("/etc/vorla/registry.ini")))
        GTEST_SKIP() << "an installed registry is used before the program folder's";
    const QString folder = programFolder("program");
    // As the build's program folder carries it: the driver's folder for both word sizes.
    const QByteArray registry = "[HKEY_LOCAL_MACHINE\\Software\\VORLAScan]\r\nDriverPath64=" VL_PROGRAM_DIR
                                "\r\nDriverPath=" VL_PROGRAM_DIR "\r\n";
    QFile file(folder + "/registry.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(registry), registry.size());
    file.close();
    EXPECT_EQ(runFrom(folder), "device");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), registry) << "the program's registry file is only read";
}

TEST(Driver, MissingRegistryValueIsNamedInTheStatusBar) {
    if (QFileInfo::exists(QStringLiteral("/etc/vorla/registry.ini")))
        GTEST_SKIP() << "an installed registry names the driver";
    const QString folder = programFolder("bare");
    EXPECT_EQ(runFrom(folder),
              "status: Load scanner driver failed: Software\\VORLAScan\\DriverPath64 is not set "
              "in /etc/vorla/registry.ini.");
    EXPECT_FALSE(QFileInfo::exists(folder + "/registry.ini"))
        << "no registry file is made beside the program";
}

} // namespace
