/*
 * Copies a version list into one block of C records, each string a malloc'd copy of its own, and
 * frees such a list again; a copy that fails halfway is undone by the same release.
 */
#include "VersionList.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace vlversion {
namespace {

// 4-byte packing: size follows the four pointers directly and entries follow each other without gaps.
static_assert(offsetof(VersionEntry, size) == 4 * sizeof(char*));
static_assert(offsetof(VersionEntry, md5) == 4 * sizeof(char*) + sizeof(int64_t));
// With 4-byte pointers this is 5 * 4 + 8 = 28 bytes; 8-byte alignment of size would round it up to
// 32.
static_assert(sizeof(VersionEntry) == 5 * sizeof(char*) + sizeof(int64_t));

char* copyOf(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void releaseEntry(VersionEntry& entry) {
    for (char** field : {&entry.version, &entry.desc, &entry.bug, &entry.url, &entry.md5}) {
        std::free(*field);
        *field = nullptr;
    }
}

} // namespace

VersionEntry* newVersionArray(const std::vector<VersionInfo>& entries) {
    auto* list = static_cast<VersionEntry*>(std::calloc(entries.size(), sizeof(VersionEntry)));
    if (!list) return nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        const VersionInfo& info = entries[i];
        VersionEntry& entry = list[i];
        entry.version = copyOf(info.version);
        entry.desc = copyOf(info.desc);
        entry.bug = copyOf(info.bug);
        entry.url = copyOf(info.url);
        entry.size = info.size;
        entry.md5 = copyOf(info.md5);
        // All five copies are tried before this test, so each field is a copy or null, and free
        // ignores null.
        if (!entry.version || !entry.desc || !entry.bug || !entry.url || !entry.md5) {
            // i + 1 takes in the entry that failed: at i = 2, entries 0 to 2 are released.
            releaseVersionArray(list, static_cast<int>(i + 1));
            return nullptr;
        }
    }
    return list;
}

void releaseVersionArray(VersionEntry* list, int count) {
    for (int i = 0; i < count; ++i)
        releaseEntry(list[i]);
    std::free(list);
}

} // namespace vlversion
