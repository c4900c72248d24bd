// Window flags of the scanning application's dialogs with a title bar and a close button only: without
// CustomizeWindowHint a window manager adds minimise and maximise buttons of its own.
#pragma once

#include <Qt>

constexpr Qt::WindowFlags kCloseOnlyDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
