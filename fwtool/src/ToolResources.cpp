#include "ToolResources.h"

#include <QtGlobal>

static void initResourcesOutsideNamespace() {
    Q_INIT_RESOURCE(fwtool);
}

void initToolResources() {
    initResourcesOutsideNamespace();
}
