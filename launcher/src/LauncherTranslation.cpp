#include "LauncherTranslation.h"

#include <QCoreApplication>

#include <cstring>

namespace vlupgrade {
namespace {

// Qt names the OK button of a message box through its platform theme: "OK" in the generic theme,
// "&OK" in the GNOME one; each theme translates in a context of its own name.
bool isOkButtonText(const char* context, const char* sourceText) {
    if (!context || !sourceText) return false;
    const size_t length = std::strlen(context);
    const bool themeContext = length >= 5 && std::strcmp(context + length - 5, "Theme") == 0;
    return themeContext && (std::strcmp(sourceText, "OK") == 0 || std::strcmp(sourceText, "&OK") == 0);
}

} // namespace

QString catalogueFor(const std::string& language) {
    if (language == "english") return QStringLiteral(":translation/Upgrade_zh_EN.qm");
    return QStringLiteral(":translation/Upgrade_zh_CN.qm");
}

QString LauncherTranslation::OkButtonText::translate(const char* context, const char* sourceText, const char*,
                                                     int) const {
    if (!isOkButtonText(context, sourceText)) return QString();
    return catalogue_.translate("QObject", "yes");
}

LauncherTranslation::LauncherTranslation(const std::string& language) {
    if (!catalogue_.load(catalogueFor(language))) return;
    QCoreApplication::installTranslator(&catalogue_);
    QCoreApplication::installTranslator(&okButton_);
    installed_ = true;
}

LauncherTranslation::~LauncherTranslation() {
    if (!installed_) return;
    QCoreApplication::removeTranslator(&okButton_);
    QCoreApplication::removeTranslator(&catalogue_);
}

} // namespace vlupgrade
