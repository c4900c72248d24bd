// Saves a picture of every service dialog in one language, for looking at them:
//   scanapp_dialogs_service_shots <folder> zh_CN|zh_EN
#include "Dialog_Admin.h"
#include "Dialog_ClrCache.h"
#include "Dialog_Feedback.h"
#include "Dialog_LogManager.h"
#include "Dialog_upgrade.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextCodec>
#include <QTranslator>

namespace {

// The pending events are processed between show and grab so that layout and polishing are done
// before the picture is taken. Hiding the dialog afterwards keeps it from staying open while the
// next ones are built.
void shoot(QWidget& dialog, const QString& file) {
    dialog.show();
    QCoreApplication::processEvents();
    dialog.grab().save(file);
    dialog.hide();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // Both arguments are required; without them the program ends with code 2 and writes nothing.
    if (argc < 3) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const QString language = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    QTranslator own;
    QTranslator qt;
    // The translators must be installed before the first dialog is built, because texts set during
    // construction are looked up at that moment. Qt's own catalogue is added only for zh_CN.
    if (own.load(QStringLiteral(":/translation/Scanner_%1.qm").arg(language))) app.installTranslator(&own);
    if (language == QLatin1String("zh_CN") && qt.load(QStringLiteral(":/translation/qt_zh_CN.qm")))
        app.installTranslator(&qt);
    const QString suffix = QLatin1Char('-') + language + QStringLiteral(".png");

    Dialog_Admin admin(QStringLiteral("kelpimora"));
    shoot(admin, folder + QStringLiteral("admin") + suffix);
    Dialog_PasswordChange change(QStringLiteral("kelpimora"));
    shoot(change, folder + QStringLiteral("password-change") + suffix);
    Dialog_ClrCache cache;
    shoot(cache, folder + QStringLiteral("clear-cache") + suffix);
    Dialog_LogManager logs;
    shoot(logs, folder + QStringLiteral("log-manager") + suffix);
    Dialog_Feedback feedback(nullptr);
    shoot(feedback, folder + QStringLiteral("feedback") + suffix);
    // The entry holds pointers to these arrays, so they have to outlive it and both upgrade
    // dialogs.
    char version[] = "2.1.0";
    char description[] = "Faster scanning";
    VersionEntry entry{version, description, nullptr, nullptr, 0, nullptr};
    Dialog_upgrade latest(nullptr, &entry);
    shoot(latest, folder + QStringLiteral("upgrade-latest") + suffix);
    Dialog_upgrade newer(nullptr, &entry);
    // The dialog is put into its "newer version" state by hand, with fixed version numbers, so
    // that the picture needs no server.
    newer.label_detectResult->setText(Dialog_upgrade::detectText(
        -1, QStringLiteral("2.0.0"), QStringLiteral("2.1.0"), QString::fromUtf8(description)));
    newer.pbtn_upgrade->show();
    shoot(newer, folder + QStringLiteral("upgrade-newer") + suffix);
    // The download function given here transfers nothing and returns 1, and the bar is set
    // directly to 42.
    Dialog_updateProgress progress([](const char*, const char*, VLHttpDownloadFunc, void*) { return 1; },
                                   QString(), QString());
    progress.on_updateProgress(42);
    shoot(progress, folder + QStringLiteral("download") + suffix);
    return 0;
}
