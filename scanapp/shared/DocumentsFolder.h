// The user's documents folder, where file choosers start when nothing was chosen before.
#pragma once

#include <QString>
#include <string>

// <documents>/ as the base library answers it (XDG_DOCUMENTS_DIR, else ~/Documents), in the local
// 8-bit code page; empty when the home folder is unknown.
std::string documentsFolderBytes();

// The folder a file chooser starts in: the documents folder when it exists, else the home folder.
QString chooserStartFolder();

// The folder where a chooser of this kind (e.g. "export", "open") last ended during this run, else
// chooserStartFolder(). Kept for the run only, like the chooser's own memory.
QString chooserFolder(const QString& kind);
void rememberChooserFolder(const QString& kind, const QString& folder);
