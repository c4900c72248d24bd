/*
 * Converts gamma between number and text; the classic locale makes "1,5" read as 1, stopping at
 * the comma.
 */
#include "AdjustSettings.h"

#include <locale>
#include <sstream>

double gammaFromText(const QString& text) {
    std::istringstream stream(text.toStdString());
    stream.imbue(std::locale::classic());
    double value = 0;
    if (!(stream >> value)) return 0;
    return value;
}

QString gammaText(double gamma) {
    return QString::asprintf("%f", gamma); // QString's formatting ignores the locale
}
