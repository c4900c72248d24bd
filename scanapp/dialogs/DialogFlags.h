// Window flags shared by the dialogs: a title bar with a close button only.
#pragma once

#include <Qt>

constexpr Qt::WindowFlags kCloseOnlyDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
