/*
 * Matches a text against the shared file-name pattern, compiled once on first use.
 */
#include "FileNameValidator.h"

#include <QRegularExpression>

bool isAcceptableFileNameText(const QString& text) {
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(kFileNamePattern));
    return whole.match(text).hasMatch();
}
