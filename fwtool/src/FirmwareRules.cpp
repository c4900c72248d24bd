/*
 * Turns firmware numbers into the server's device types and decides which firmware may be offered,
 * from the server's list or from a local file. The rules compare numbers as text, so they rest on
 * the fixed layout of series, code and version. The remaining functions serve a download: its
 * target path, its progress and its MD5.
 */
#include "FirmwareRules.h"

#include "VLBase.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>

namespace {

constexpr int kFirmwareNumberLength = 10;
constexpr unsigned kSuffixBufferSize = 64;

// Byte-wise order of UTF-8 texts; a prefix is the smaller.
bool versionGreater(const FirmwareEntry& a, const FirmwareEntry& b) {
    return a.version > b.version;
}

} // namespace

// The ten characters split into series (2), code (3) and version (5): R5393A1225 gives R5, 393 and
// A1225, hence R5393/A1220-A1230. For R5 and R6 a version between the ranges, such as B0400, gives
// an empty type; for R8 the version plays no part.
QString firmwareToDevType(const QString& firmwareNumber) {
    if (firmwareNumber.size() != kFirmwareNumberLength) return {};
    const QString digits34 = firmwareNumber.mid(2, 2);
    if (digits34 == QLatin1String("40") || digits34 == QLatin1String("50") ||
        digits34 == QLatin1String("60") || digits34 == QLatin1String("70"))
        return {};
    const QString series = firmwareNumber.left(2);
    const QString code = firmwareNumber.mid(2, 3);
    const QString version = firmwareNumber.mid(5, 5);
    if (code != QLatin1String("393")) return {};
    if (series == QLatin1String("R5") || series == QLatin1String("R6")) {
        const QString prefix = series + QLatin1String("393/");
        if (version >= QLatin1String("A1220") && version <= QLatin1String("A1230"))
            return prefix + QLatin1String("A1220-A1230");
        if (version >= QLatin1String("B0326") && version <= QLatin1String("B0334"))
            return prefix + QLatin1String("B0326-B0334");
        if (version < QLatin1String("B0429")) return {};
        return prefix + QLatin1String("B0429-");
    }
    if (series == QLatin1String("R8")) return series + QLatin1String("393/");
    return {};
}

std::vector<FirmwareEntry> newerFirmwareEntries(const QString& firmwareNumber,
                                                const std::vector<FirmwareEntry>& serverEntries) {
    std::vector<FirmwareEntry> kept;
    for (const FirmwareEntry& entry : serverEntries)
        if (QString::fromUtf8(entry.version.c_str()) > firmwareNumber) kept.push_back(entry);
    std::stable_sort(kept.begin(), kept.end(), versionGreater);
    return kept;
}

LocalFirmwareCheck checkLocalFirmwareFile(const QString& firmwareNumber, const QString& fileStem) {
    // The type is compared first, so an older file of another type yields Mismatch and not
    // NotNewer.
    if (firmwareToDevType(fileStem) != firmwareToDevType(firmwareNumber)) return LocalFirmwareCheck::Mismatch;
    if (firmwareNumber >= fileStem) return LocalFirmwareCheck::NotNewer;
    return LocalFirmwareCheck::Accept;
}

QString fileMd5Hex(const QString& path) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

int downloadPercent(int64_t total, int64_t now) {
    if (total == 0) return -1;
    // The fraction is cut off, not rounded: 2 of 3 bytes give 66.
    return static_cast<int>(static_cast<double>(static_cast<uint64_t>(now)) /
                            static_cast<double>(static_cast<uint64_t>(total)) * 100.0);
}

std::string firmwareDownloadPath(const std::string& folder, const std::string& url) {
    char suffix[kSuffixBufferSize] = {};
    // Without a suffix the path ends in the dot.
    if (VLBase_GetFileSuffix(url.c_str(), suffix, sizeof suffix) != 0) suffix[0] = '\0';
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + "{644759d6-7e4e-47c7-b42e-5105bb2de4a3}." + suffix;
}
