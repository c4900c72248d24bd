#include "ToolResources.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtGlobal>

static void initResourcesOutsideNamespace() {
    Q_INIT_RESOURCE(fwtool);
}

void initToolResources() {
    initResourcesOutsideNamespace();
}

void installToolTranslators(QTranslator& toolTranslator, QTranslator& qtTranslator) {
    if (toolTranslator.load(QStringLiteral(":translation/FWUpgrade_zh_CN.qm")))
        QCoreApplication::installTranslator(&toolTranslator);
    if (qtTranslator.load(QStringLiteral(":translation/qt_zh_CN.qm")))
        QCoreApplication::installTranslator(&qtTranslator);
}
