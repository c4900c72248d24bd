/*
 * Reduces the stored choice and the command line to one of two language names, then maps a name to
 * its catalogues and code page. All of these use the same test, so an unknown or empty name counts
 * as Chinese throughout.
 */
#include "Language.h"

const char* const kLanguageChinese = "chinese";
const char* const kLanguageEnglish = "english";

namespace {
const QString kLanguageOption = QStringLiteral("-language=");
constexpr int kChineseCodePage = 936;
constexpr int kEnglishCodePage = 20127;

// Case matters: "English" is not English here.
bool isEnglish(const QString& language) {
    return language == QLatin1String(kLanguageEnglish);
}
} // namespace

QString chooseLanguage(const QString& stored, const QStringList& arguments) {
    QString language = stored;
    // No break, so the last option wins: "-language=english" followed by "-language=french" leaves
    // "french", which ends as Chinese.
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(kLanguageOption, Qt::CaseSensitive))
            language = arguments[i].mid(kLanguageOption.size());
    }
    return isEnglish(language) ? QString::fromLatin1(kLanguageEnglish)
                               : QString::fromLatin1(kLanguageChinese);
}

QString qtCatalogueFor(const QString& language) {
    return isEnglish(language) ? QString() : QStringLiteral(":translation/qt_zh_CN.qm");
}

QString applicationCatalogueFor(const QString& language) {
    return isEnglish(language) ? QStringLiteral(":translation/Scanner_zh_EN.qm")
                               : QStringLiteral(":translation/Scanner_zh_CN.qm");
}

int codePageFor(const QString& language) {
    return isEnglish(language) ? kEnglishCodePage : kChineseCodePage;
}
