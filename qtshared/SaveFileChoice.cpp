/*
 * Turns the name chosen in the save dialog into the final path and only then looks at the disk,
 * because an added suffix can make it a different file from the one typed.
 */
#include "SaveFileChoice.h"

#include "UserPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString filterSuffix(const QString& filter) {
    // Takes the first pattern with a literal suffix: "Images (*.png *.jpg)" gives ".png", while
    // "*.*" fails because a star cannot follow the dot.
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.[^\\s;)*?]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString withFilterSuffix(const QString& path, const QString& filter) {
    const QString suffix = filterSuffix(filter);
    if (suffix.isEmpty() || path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
    // Only the part after the last slash counts, so the dot in "/data.d/log" is no suffix.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // A dot at the start only hides the file; it makes no suffix.
    if (name.lastIndexOf(QLatin1Char('.')) > 0) return path;
    return path + suffix;
}

SaveFileChoice chooseSaveFile(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter) {
    const QString chosen = userPrompts().saveFileName(parent, caption, folder, filter);
    if (chosen.isEmpty()) return {};
    const QString path = withFilterSuffix(chosen, filter);
    const QFileInfo target(path);
    // exists() follows links and is false for a dangling one, so isSymLink() makes that name count
    // as taken too.
    if (!target.exists() && !target.isSymLink()) return {path, false};
    if (!userPrompts().askYesNo(
            parent, QMessageBox::Question, QCoreApplication::translate("SaveFileChoice", "Replace file"),
            //: %1 is the file's path
            QCoreApplication::translate("SaveFileChoice", "%1 already exists.\nDo you want to replace it?")
                .arg(QDir::toNativeSeparators(path)),
            YesEffect::Destroys))
        return {};
    return {path, true};
}
