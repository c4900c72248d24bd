// Batch-scan schemes: one config.ini section per scheme, named by the scheme, and the record a
// scheme yields for a batch scan.
#pragma once

#include "AquireIntoParam.h"
#include "SaveParams.h"

#include <QString>

// A scheme as the batch-scan dialog's controls hold it after loading. Indices of -1 stand for a
// box without selection (a stored value outside the box's items).
struct AquireIntoScheme {
    QString aquireIntoPath;
    QString namePrefix = QStringLiteral("VLScan");
    bool subFolderByTime = false;
    bool subFolderByBlank = false;
    bool subFolderByColor = false;
    int startIndex = 1; // 0..99999
    int digitIndex = 2; // item 0..4 of the digit box ("1".."5")
    int evenOdd = 0;    // item 0..2
    int format = 0;     // item 0..11
    bool multiFile = false;
    bool multiCustom = false; // the "user custom pages" radio button is checked, else "all pages"
    int multiPages = 1;       // 1..1000
};

constexpr int kMaxStartIndex = 99999;
constexpr int kMaxMultiPages = 1000;
constexpr int kDigitItems = 5; // the digit box: "1" to "5" digits

// <documents>/<program name>/AquireInto/, standardised.
QString defaultAquireIntoPath();

// Every default value, as "Restore Defaults" shows them.
AquireIntoScheme defaultAquireIntoScheme();

// Reads the scheme's section, each key with its default; an empty name reads only defaults.
// Values are brought into what the controls can show: a format above 11 selects 0, multiFile
// counts only for formats 6..11, numbers are held to their boxes' ranges.
AquireIntoScheme readAquireIntoScheme(const QString& name);

// The reader's checks for a batch's naming kept elsewhere (the description of a batch a killed run
// left): digits outside the digit box count as none (0), as a stored item outside the box does; an
// index below 0 is 0. False when the prefix holds a character the name edit refuses (a path
// separator among them) or the suffix is no batch format's: such a naming names no file of the
// folder.
bool bringBatchNamingIntoRange(AquireIntoParam& param);

// Writes the thirteen keys of the scheme into its section, in their fixed order.
void writeAquireIntoScheme(const QString& name, const AquireIntoScheme& scheme);

// The record of a batch scan from a scheme and the save parameters.
AquireIntoParam aquireIntoParamFrom(const AquireIntoScheme& scheme, const SaveParams& saveParams);
