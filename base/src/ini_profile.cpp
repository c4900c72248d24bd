// The profile exports: each call reads the whole file, looks up or changes one thing and, for a
// change, replaces the whole file. No state is kept between calls.
#include "ini_profile.h"

#include "ini_document.h"
#include "service_support.h"
#include "text_file.h"

#include <read_only_file.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace vl::base {

int lookupProfileValue(const std::string& file, std::string_view section, std::string_view key,
                       std::string& value) {
    std::string content;
    switch (readWholeFile(file, content)) {
    case FileRead::Missing:
        return VL_FILE_NOT_EXIST;
    case FileRead::Unreadable:
        return VL_ACCESS_DENIED;
    case FileRead::Read:
        break;
    }
    const IniDocument document = IniDocument::parse(content);
    const std::string* found = document.find(section, key);
    if (!found) return VL_FAILURE;
    value = *found;
    return VL_OK;
}

int parseProfileInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

namespace {

// Shared road of the changing exports. A file that exists but cannot be read is never rewritten,
// so its content cannot be lost to a file holding the change alone; a read-only file is left as
// it is.
template <class Edit>
int changeProfile(const char* file, Edit&& edit) {
    std::string content;
    FileRead read = readWholeFile(file, content);
    if (read == FileRead::Unreadable) return VL_ACCESS_DENIED;
    if (read == FileRead::Read && vl::isReadOnlyFile(file)) {
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "IniWriteValue: read-only file %s", file);
        return VL_ACCESS_DENIED;
    }
    IniDocument document = read == FileRead::Read ? IniDocument::parse(content) : IniDocument{};
    edit(document);
    const std::string changed = document.serialize();
    // A file that already reads so is left as it is: settings stored again at every start (the
    // language, the last device) would otherwise cost a whole write and a sync each time.
    if (read == FileRead::Read && changed == content) return VL_OK;
    if (!replaceFileAtomically(file, changed)) {
        int error = errno;
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "IniWriteValue: fopen fail %s errno=%d", file, error);
        return error == ENOSPC || error == EDQUOT ? VL_DISK_FULL : VL_ACCESS_DENIED;
    }
    return VL_OK;
}

// A lookup with a default: the found value, else the default; the file's state decides the code.
int lookupWithDefault(const char* file, const char* section, const char* key, std::string_view defaultValue,
                      std::string& value) {
    int result = lookupProfileValue(file, section, key, value);
    if (result == VL_OK) return VL_OK;
    value = std::string(defaultValue);
    return result == VL_FAILURE ? VL_OK : result;
}

} // namespace
} // namespace vl::base

using namespace vl::base;

extern "C" VLBASE_API int VLBase_GetProfileString(const char* file, const char* section, const char* key,
                                                  const char* defaultValue, char* buffer,
                                                  unsigned int length) {
    if (!file || !section || !key || !defaultValue || !buffer || length == 0) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        std::string value;
        int result = lookupWithDefault(file, section, key, defaultValue, value);
        size_t copied = std::min<size_t>(value.size(), length - 1);
        std::copy_n(value.data(), copied, buffer);
        buffer[copied] = '\0';
        return result;
    });
}

extern "C" VLBASE_API int VLBase_GetProfileInt(const char* file, const char* section, const char* key,
                                               int defaultValue, int* value) {
    if (!file || !section || !key || !value) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        std::string text;
        int result = lookupWithDefault(file, section, key, std::to_string(defaultValue), text);
        *value = result == VL_OK ? parseProfileInt(text) : defaultValue;
        return result;
    });
}

extern "C" VLBASE_API int VLBase_SetProfileString(const char* file, const char* section, const char* key,
                                                  const char* value) {
    if (!file || !section || !key || !value) return VL_INVALID_ARG;
    return guardedExport(
        [&]() -> int { return changeProfile(file, [&](IniDocument& d) { d.set(section, key, value); }); });
}

extern "C" VLBASE_API int VLBase_SetProfileInt(const char* file, const char* section, const char* key,
                                               int value) {
    if (!file || !section || !key) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        const std::string text = std::to_string(value);
        return changeProfile(file, [&](IniDocument& d) { d.set(section, key, text); });
    });
}

extern "C" VLBASE_API int VLBase_RemoveProfileConfig(const char* file, const char* section, const char* key) {
    if (!file || !section || !key) return VL_INVALID_ARG;
    return guardedExport(
        [&]() -> int { return changeProfile(file, [&](IniDocument& d) { d.removeEntry(section, key); }); });
}

extern "C" VLBASE_API int VLBase_RemoveProfileSection(const char* file, const char* section) {
    if (!file || !section) return VL_INVALID_ARG;
    return guardedExport(
        [&]() -> int { return changeProfile(file, [&](IniDocument& d) { d.removeSection(section); }); });
}

extern "C" VLBASE_API int VLBase_RenameProfileSection(const char* file, const char* oldSection,
                                                      const char* newSection) {
    if (!file || !oldSection || !newSection) return VL_INVALID_ARG;
    return guardedExport([&] {
        return changeProfile(file, [&](IniDocument& d) { d.renameSection(oldSection, newSection); });
    });
}

extern "C" VLBASE_API int VLBase_SearchProfileConfig(const char* file, const char* section, const char* key) {
    if (!file || !section || !key) return VL_INVALID_ARG;
    return guardedExport([&]() -> int {
        std::string value;
        return lookupProfileValue(file, section, key, value) == VL_OK ? VL_OK : VL_FAILURE;
    });
}
