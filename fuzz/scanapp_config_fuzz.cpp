// The scanning application's config.ini: the input is the file. It is read as the program reads it
// when it starts and when the batch-scan dialog opens (the administrator password, the cache folder,
// the save parameters, the list of schemes and the current one), then edited as that dialog and the
// password dialog edit it: each listed scheme saved, a new scheme added, one renamed, one deleted,
// the current one chosen, all deleted; the save parameters and the password written back. What is
// written must read back as written, as far as the file can hold it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "VLBase.h"
#include "fuzz_files.h"
#include "shared/AquireIntoScheme.h"
#include "shared/CachePath.h"
#include "shared/ConfigAccess.h"
#include "shared/PasswordScramble.h"
#include "shared/SaveParams.h"
#include "shared/SchemeList.h"
#include "shared/SchemeSelection.h"

namespace {

// Enough schemes to reach every road without making one input slow: each one rewrites the file.
constexpr int kMaxSchemes = 4;
// Texts up to this many bytes fit a line of the file with room to spare; longer ones may be left out
// of a write, which keeps the old value, and are not compared.
constexpr int kComparedBytes = 1024;

void fail(const char* what, const QString& name = QString()) {
    std::fprintf(stderr, "%s%s%s\n", what, name.isEmpty() ? "" : ": ", name.toStdString().c_str());
    std::abort();
}

bool fits(const QString& text) {
    return toLocal8BitString(text).size() <= kComparedBytes;
}

bool operator==(const SaveParams& a, const SaveParams& b) {
    return a.jpegQuality == b.jpegQuality && a.tiffCompBW == b.tiffCompBW && a.tiffCompClr == b.tiffCompClr &&
           a.tiffQuality == b.tiffQuality;
}

bool operator==(const AquireIntoScheme& a, const AquireIntoScheme& b) {
    return a.aquireIntoPath == b.aquireIntoPath && a.namePrefix == b.namePrefix &&
           a.subFolderByTime == b.subFolderByTime && a.subFolderByBlank == b.subFolderByBlank &&
           a.subFolderByColor == b.subFolderByColor && a.startIndex == b.startIndex &&
           a.digitIndex == b.digitIndex && a.evenOdd == b.evenOdd && a.format == b.format &&
           a.multiFile == b.multiFile && a.multiCustom == b.multiCustom && a.multiPages == b.multiPages;
}

bool schemeFits(const QString& name, const AquireIntoScheme& scheme) {
    return fits(name) && fits(scheme.aquireIntoPath) && fits(scheme.namePrefix);
}

bool listFits() {
    return fits(getCfgString("aquire", "cfgNameList", QString()));
}

// Whether config.ini holds a line [name], as the profile reader reads its lines (each ends at a line
// feed, a CR or a NUL byte).
bool holdsSection(const QString& name) {
    std::ifstream in(configFilePath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string wanted = "[" + toLocal8BitString(name) + "]";
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        if (line.substr(0, line.find_first_of(std::string("\r\n\0", 3))) == wanted) return true;
        start = end + 1;
    }
    return false;
}

void checkPassword() {
    // As the main window reads it, then as the password dialog stores it.
    const QString stored = getCfgString("login", "password", QString());
    const QString password = stored.isEmpty() ? kDefaultAdminPassword : unscramblePassword(stored);
    if (password.isEmpty()) fail("the administrator password reads as empty");
    setCfgString("login", "password", scramblePassword(password));
    if (fits(password) && unscramblePassword(getCfgString("login", "password", QString())) != password)
        fail("the administrator password does not read back as stored", password);
}

void checkCacheFolder() {
    const QString cache = getCachePath();
    if (cache.isEmpty()) fail("the cache folder is empty");
    const bool ended = cache.endsWith(QLatin1Char('/')) || cache.endsWith(QLatin1Char('\\'));
    const QString folder = ended ? cache : cache + QLatin1Char('/');
    if (!isCachePage(folder + QStringLiteral("page.jpg"), cache))
        fail("a page in the cache folder is not a cache page", cache);
    // A neighbour whose name starts with the cache folder's is no cache folder.
    const QString neighbour = folder.left(folder.size() - 1) + QStringLiteral("-kept/page.jpg");
    if (isCachePage(neighbour, cache)) fail("a page beside the cache folder is a cache page", cache);
    getCfgBool("save", "autoSave", false);
}

SaveParams checkSaveParams() {
    const SaveParams params = readSaveParams();
    for (int pixelType : {VLBASE_IMGTYPE_BINARY, VLBASE_IMGTYPE_GRAY, VLBASE_IMGTYPE_BGR}) {
        const int32_t compression = tiffCompressionFor(pixelType, params);
        if (compression != kTiffCompressionNone && compression != kTiffCompressionLzw &&
            compression != kTiffCompressionCcittGroup4 && compression != kTiffCompressionJpeg)
            fail("a TIFF compression no writer knows");
    }
    writeSaveParams(params);
    if (!(readSaveParams() == params)) fail("the save parameters do not read back as written");
    return params;
}

// Saves the scheme as the dialog's save button does and reads it back.
void saveScheme(const QString& name, const AquireIntoScheme& scheme) {
    writeAquireIntoScheme(name, scheme);
    if (schemeFits(name, scheme) && !(readAquireIntoScheme(name) == scheme))
        fail("a saved scheme does not read back as saved", name);
}

QString freeSchemeName() {
    const QStringList stored = storedSchemeEntries();
    for (int number = 1;; ++number) {
        const QString name = QStringLiteral("scheme %1").arg(number);
        if (!stored.contains(name) && !isRefusedSchemeName(name)) return name;
    }
}

void editSchemes(const SaveParams& params) {
    // The dialog opens on the current scheme; a batch scan starts with it.
    const QString opening = openingSchemeName();
    const AquireIntoScheme current = readAquireIntoScheme(opening);
    aquireIntoParamFrom(current, params);
    currentBatchParam();
    storedSchemeEntries();

    const QStringList listed = listedSchemeNames();
    for (int i = 0; i < listed.size() && i < kMaxSchemes; ++i) {
        const AquireIntoScheme scheme = readAquireIntoScheme(listed.at(i));
        const AquireIntoParam param = aquireIntoParamFrom(scheme, params);
        if (param.suffix.isEmpty()) fail("a batch scan without a file suffix", listed.at(i));
        saveScheme(listed.at(i), scheme);
    }

    // A new scheme, made from the form as the current scheme filled it.
    const QString added = freeSchemeName();
    const bool shortList = listFits();
    appendSchemeName(added);
    if (shortList && !storedSchemeEntries().contains(added)) fail("a new scheme is not listed", added);
    saveScheme(added, current);

    // Renamed, as the dialog renames the scheme it shows, to a name it accepts.
    if (!listed.isEmpty()) {
        const QString oldName = listed.first();
        const QString newName = oldName + QStringLiteral(" renamed");
        if (!isRefusedSchemeName(newName) && !storedSchemeEntries().contains(newName) &&
            !isOwnSectionName(oldName)) {
            const AquireIntoScheme before = readAquireIntoScheme(oldName);
            const bool oldStored = holdsSection(oldName);
            const bool newFree = !holdsSection(newName);
            const bool fitting = listFits() && schemeFits(newName, before);
            renameScheme(oldName, newName);
            if (fitting && !storedSchemeEntries().contains(newName))
                fail("a renamed scheme is not listed", newName);
            if (fitting && oldStored && newFree && !(readAquireIntoScheme(newName) == before))
                fail("a renamed scheme lost its settings", newName);
        }
    }

    // Deleted, as the dialog deletes the scheme it shows.
    const QStringList entries = storedSchemeEntries();
    if (!entries.isEmpty()) {
        const QString name = entries.last();
        const bool fitting = listFits();
        const int before = entries.count(name);
        removeSchemeName(name);
        removeSchemeSection(name);
        setCurrentSchemeName(defaultSchemeName());
        if (fitting && !name.isEmpty() && storedSchemeEntries().count(name) != before - 1)
            fail("a deleted scheme is still listed", name);
    }

    // Chosen in the main window's scheme box, then every scheme deleted.
    for (const QString& name : {opening, defaultSchemeName()}) {
        if (selectScheme(name) && fits(name) && currentSchemeName() != name)
            fail("a chosen scheme is not the current one", name);
    }
    clearSchemes();
    if (!storedSchemeEntries().isEmpty()) fail("schemes are listed after all were deleted");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The configuration folder lies in the scratch folder, whoever starts the program.
    ::setenv("XDG_DATA_HOME", (vlfuzz::scratchFolder() + "data").c_str(), 1);
    ::setenv("HOME", (vlfuzz::scratchFolder() + "home").c_str(), 1);
    const std::string file = configFilePath();
    if (file.empty()) fail("no configuration folder");
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = configFilePath();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) fail("cannot write config.ini");
    }
    checkPassword();
    checkCacheFolder();
    editSchemes(checkSaveParams());
    return 0;
}
