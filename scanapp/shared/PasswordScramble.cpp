#include "PasswordScramble.h"

namespace {
constexpr int kColumns = 4;
}

QString scramblePassword(const QString& password) {
    QString padded = password;
    padded.append(QString(kColumns - password.size() % kColumns, QLatin1Char('+')));
    const int rows = padded.size() / kColumns;
    QString stored;
    stored.reserve(padded.size());
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < rows; ++row)
            stored.append(padded.at(row * kColumns + column));
    return stored;
}

QString unscramblePassword(const QString& stored) {
    if (stored.isEmpty()) return kDefaultAdminPassword;
    const int rows = stored.size() / kColumns;
    QString password;
    password.reserve(stored.size());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < kColumns; ++column)
            password.append(stored.at(row + column * rows));
    password.remove(QLatin1Char('+'));
    // An empty password would let an empty entry sign in: such a stored value counts as absent.
    if (password.isEmpty()) return kDefaultAdminPassword;
    return password;
}
