/*
 * Registers the embedded resources and installs the translators loaded from them, so
 * initToolResources has to run before installToolTranslators.
 */
#include "ToolResources.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtGlobal>

#include <lang.h>

// Q_INIT_RESOURCE declares a function, so it must be expanded outside any namespace.
static void initResourcesOutsideNamespace() {
    Q_INIT_RESOURCE(fwtool);
}

void initToolResources() {
    initResourcesOutsideNamespace();
}

void installToolTranslators(QTranslator& toolTranslator, QTranslator& qtTranslator) {
    if (toolTranslator.load(QStringLiteral(":translation/FWUpgrade_zh_CN.qm"))) {
        QCoreApplication::installTranslator(&toolTranslator);
        lang_set_code_page(LANG_CODE_PAGE_CHINESE);
    }
    if (qtTranslator.load(QStringLiteral(":translation/qt_zh_CN.qm")))
        QCoreApplication::installTranslator(&qtTranslator);
}
