#include "PasswordScramble.h"

#include <QVector>

namespace {
constexpr int kColumns = 4;
constexpr uint kPadding = '+';
} // namespace

// Both directions move whole characters (code points), not UTF-16 units: a character beyond 16 bits
// keeps its two halves together, so the stored text stays valid text and reads back as it was.

QString scramblePassword(const QString& password) {
    QVector<uint> padded = password.toUcs4();
    padded.append(QVector<uint>(kColumns - padded.size() % kColumns, kPadding));
    const int rows = padded.size() / kColumns;
    QVector<uint> stored;
    stored.reserve(padded.size());
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < rows; ++row)
            stored.append(padded.at(row * kColumns + column));
    return QString::fromUcs4(stored.constData(), stored.size());
}

QString unscramblePassword(const QString& stored) {
    if (stored.isEmpty()) return kDefaultAdminPassword;
    const QVector<uint> characters = stored.toUcs4();
    const int rows = characters.size() / kColumns;
    QVector<uint> read;
    read.reserve(characters.size());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (const uint character = characters.at(row + column * rows); character != kPadding)
                read.append(character);
    // An empty password would let an empty entry sign in: such a stored value counts as absent.
    if (read.isEmpty()) return kDefaultAdminPassword;
    return QString::fromUcs4(read.constData(), read.size());
}
