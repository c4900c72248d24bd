/*
 * Moves a batch-scan scheme between its config section, the record the dialog's controls hold and
 * the record a scan runs on. Reading starts from the defaults, overlays each stored key and brings
 * numbers and box indices into range; writing stores the values as they are, so range checks rest
 * with the reader. Building the scan record then turns box items into working values, such as a
 * digit count and a suffix. A naming that was kept elsewhere than in a scheme goes through its own
 * range check before use.
 */
#include "AquireIntoScheme.h"

#include "ConfigAccess.h"
#include "DocumentsFolder.h"
#include "FileNameValidator.h"
#include "OutputFormats.h"
#include "TextBuffer.h"

#include <VLBase.h>

#include <algorithm>

namespace {

constexpr int kEvenOddItems = 3;

// The item a combo box shows after being set to a stored index: none (-1) outside its items.
int comboItem(int stored, int itemCount) {
    // With five items, a stored 4 stays 4, while 5 and -2 both become -1.
    return stored >= 0 && stored < itemCount ? stored : -1;
}

} // namespace

QString defaultAquireIntoPath() {
    const std::string documents = documentsFolderBytes();
    const std::string program = readGrowingBuffer([](char* buffer, unsigned int length) {
        // A result other than 0 is taken as a buffer that was too small, which makes
        // readGrowingBuffer try again.
        return VLBase_GetProcessName(buffer, length) == 0 ? FitResult::Fits : FitResult::TooSmall;
    });
    // The documents folder is expected to end in its separator, as none is added before the
    // program name.
    return standardiseFileName(QString::fromStdString(ansiToUtf8(documents + program + "/AquireInto/")));
}

AquireIntoScheme defaultAquireIntoScheme() {
    AquireIntoScheme scheme;
    scheme.aquireIntoPath = defaultAquireIntoPath();
    return scheme;
}

AquireIntoScheme readAquireIntoScheme(const QString& name) {
    // The defaults double as the fallback of each key below, so a section with missing keys still
    // gives a complete scheme.
    AquireIntoScheme scheme = defaultAquireIntoScheme();
    if (name.isEmpty()) return scheme;
    const std::string sectionText = toLocal8BitString(name);
    // Points into sectionText, which must therefore stay alive and unchanged until the last read.
    const char* section = sectionText.c_str();
    scheme.aquireIntoPath = getCfgString(section, "aquireIntoPath", scheme.aquireIntoPath);
    scheme.namePrefix = getCfgString(section, "namePrefix", scheme.namePrefix);
    scheme.subFolderByTime = getCfgBool(section, "subFolderByTime", scheme.subFolderByTime);
    scheme.subFolderByBlank = getCfgBool(section, "subFolderByBlank", scheme.subFolderByBlank);
    scheme.subFolderByColor = getCfgBool(section, "subFolderByColor", scheme.subFolderByColor);
    // A stored 120000 becomes 99999 and a stored -5 becomes 0; unlike the box indices, numbers go
    // to the nearest limit.
    scheme.startIndex = std::clamp(getCfgInt(section, "startIndex", scheme.startIndex), 0, kMaxStartIndex);
    scheme.digitIndex = comboItem(getCfgInt(section, "digit", scheme.digitIndex), kDigitItems);
    scheme.evenOdd = comboItem(getCfgInt(section, "evenOdd", scheme.evenOdd), kEvenOddItems);
    const int format = getCfgInt(section, "format", scheme.format);
    // The two sides differ: a stored 12 selects item 0, while a stored -3 leaves the box without
    // selection (-1).
    scheme.format = format >= kBatchFormatCount ? 0 : comboItem(format, kBatchFormatCount);
    const bool multiFile = getCfgBool(section, "multiFile", scheme.multiFile);
    // Must follow the range check of the format, as the flags are looked up with the corrected
    // index; a stored multiFile is dropped for a format without the multi-page flag.
    scheme.multiFile = multiFile && (batchFormatFlags(scheme.format) & kFormatMultiPage);
    // The two radio buttons are set in turn; "all pages" cannot be unchecked by itself, so the
    // custom button decides.
    scheme.multiCustom = getCfgBool(section, "multiCustom", scheme.multiCustom);
    // The lower limit of 1 keeps a multi-page file from being set to close after zero pages.
    scheme.multiPages = std::clamp(getCfgInt(section, "multiPages", scheme.multiPages), 1, kMaxMultiPages);
    return scheme;
}

bool bringBatchNamingIntoRange(AquireIntoParam& param) {
    // The digits a digit box item gives, 1 to kDigitItems; an item outside the box gives none.
    if (param.digits < 1 || comboItem(param.digits - 1, kDigitItems) < 0) param.digits = 0;
    // Digits and index are corrected before the checks that can fail, so param may have changed
    // even when the result is false.
    param.index = std::max(param.index, 0);
    // An empty prefix is accepted without asking the validator; the files are then named by their
    // number alone.
    if (!param.namePrefix.isEmpty() && !isAcceptableFileNameText(param.namePrefix)) return false;
    for (int item = 0; item < kBatchFormatCount; ++item)
        if (batchFormatAt(item)->suffix.mid(1) == param.suffix) return true;
    return false;
}

void writeAquireIntoScheme(const QString& name, const AquireIntoScheme& scheme) {
    const std::string sectionText = toLocal8BitString(name);
    const char* section = sectionText.c_str();
    setCfgString(section, "aquireIntoPath", scheme.aquireIntoPath);
    setCfgString(section, "namePrefix", scheme.namePrefix);
    setCfgBool(section, "subFolderByTime", scheme.subFolderByTime);
    setCfgBool(section, "subFolderByBlank", scheme.subFolderByBlank);
    setCfgBool(section, "subFolderByColor", scheme.subFolderByColor);
    setCfgInt(section, "startIndex", scheme.startIndex);
    setCfgInt(section, "digit", scheme.digitIndex);
    setCfgInt(section, "evenOdd", scheme.evenOdd);
    setCfgInt(section, "format", scheme.format);
    setCfgBool(section, "multiFile", scheme.multiFile);
    // Stored as the opposite of multiCustom so that the pair of radio buttons stays consistent;
    // readAquireIntoScheme goes by multiCustom alone.
    setCfgBool(section, "multiAll", !scheme.multiCustom);
    setCfgInt(section, "multiPages", scheme.multiPages);
    setCfgBool(section, "multiCustom", scheme.multiCustom);
}

AquireIntoParam aquireIntoParamFrom(const AquireIntoScheme& scheme, const SaveParams& saveParams) {
    AquireIntoParam param;
    param.folder = scheme.aquireIntoPath;
    param.subFolderByTime = scheme.subFolderByTime;
    param.subFolderByBlank = scheme.subFolderByBlank;
    param.subFolderByColor = scheme.subFolderByColor;
    param.saveParams = saveParams;
    param.namePrefix = scheme.namePrefix;
    param.index = scheme.startIndex;
    // Box items count from 0 and digits from 1: item 2 gives 3 digits, and no selection (-1) gives
    // 0, which means no padding.
    param.digits = scheme.digitIndex >= 0 ? scheme.digitIndex + 1 : 0;
    param.evenOdd = scheme.evenOdd;
    // A format outside the box writes JPEG pages.
    const OutputFormat* format = batchFormatAt(scheme.format);
    param.suffix = format ? format->suffix.mid(1) : QStringLiteral("jpg");
    // Without a format the pointer test comes first and leaves ocr false, so the flags are not
    // read through null.
    param.ocr = format && (format->flags & kFormatOcr);
    param.multiFile = scheme.multiFile;
    param.multiCustom = scheme.multiCustom ? 1 : 0;
    param.multiPages = scheme.multiPages;
    return param;
}
