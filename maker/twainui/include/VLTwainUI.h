// VLTwainUI: the maker's source-list dialog, a small Qt Widgets dialog.
//
// show_twain_srclist_ui lists `count` source identities (the array at `sources`) by ProductName,
// preselects the one whose ProductName equals `selectedName` (else the first), and runs modally over
// the application's own windows. When the user chooses a source, its identity is copied into
// `choice`; when the dialog is cancelled, `choice` is left as the caller zeroed it. Answers 0 when the
// dialog ran (chosen or not), -2 when it cannot run (no Qt application object in the process, or a
// call from a thread other than the GUI thread), -1 for invalid arguments.
#pragma once

#include "twain_protocol.h"

#define VLTWAINUI_API __attribute__((visibility("default")))

class VLWindow;

// Answer when the dialog cannot run at all.
constexpr int kTwainUiCannotRun = -2;

extern "C" VLTWAINUI_API int show_twain_srclist_ui(const TW_IDENTITY* sources, int count,
                                                   const char* selectedName, VLWindow* owner,
                                                   TW_IDENTITY* choice);
