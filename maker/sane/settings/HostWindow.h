// The window of the program that started the settings window (its host), found on the X display by
// the process that owns it: the settings window is kept above that window only, so that the host's
// own questions can come above it and other programs' windows go above both.
#pragma once

#include <sys/types.h>

#include <cstdint>

// The X window of the host's main window: the topmost of the windows the window manager lists for
// process `host` that is not a dialog of another window (else the topmost of them). 0 when there is
// none or no X display, or the window manager does not list windows with their processes.
uint32_t hostWindow(pid_t host);
