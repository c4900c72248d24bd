// The stored form of the gamma value in config.ini [adjust]: always with a decimal point, whatever
// the user's locale.
#pragma once

#include <QString>

// The leading number of the text, as the C library reads it in the "C" locale; 0 when there is none.
double gammaFromText(const QString& text);
// "%f" in the "C" locale: 1 gives "1.000000".
QString gammaText(double gamma);
