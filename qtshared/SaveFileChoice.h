// Choosing a file to write through the prompt seam's save dialog, as the programs' exports do: the
// chosen filter's suffix is added to a name typed without one, and the final name is asked about
// when a file has it.
#pragma once

#include <QString>

class QWidget;

// The suffix a save dialog's filter stands for: ".txt" for "文本(*.txt)", from its first "*."
// pattern; empty when the filter names none ("*" or "*.*").
QString filterSuffix(const QString& filter);

// The path with the filter's suffix added when its file name has no suffix of its own ("devlog"
// becomes "devlog.txt"; "devlog.log", "notes.txt" and ".profile" stay as they are).
QString withFilterSuffix(const QString& path, const QString& filter);

struct SaveFileChoice {
    QString path;          // empty: cancelled, or the user would not replace the file of that name
    bool replaces = false; // a file of that name exists and the user agreed to replace it
};

// Asks for a file with the save dialog and adds the filter's suffix where the name has none. When a
// file has that final name, the user is asked whether to replace it (the dialog itself does not ask,
// as it knows only the name typed); No, the default, counts as a cancel.
SaveFileChoice chooseSaveFile(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter);
