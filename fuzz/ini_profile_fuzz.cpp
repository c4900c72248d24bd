// The base library's ini profiles: the input is the profile file. Every section and key it names is
// read (text into buffers of several lengths, number, presence), then one key is set, one removed
// and one section renamed, each rewriting the file.
#include <cstdint>
#include <string>
#include <vector>

#include "VLBase.h"
#include "fuzz_files.h"

namespace {

// Enough lines to reach every kind of line without making one input slow.
constexpr std::size_t kMaxEntries = 64;

struct Entry {
    std::string section;
    std::string key;
};

// Every key with the section it stands in (a section without keys with an empty key), as a reader
// of the file would see them, found without the library.
std::vector<Entry> entriesIn(const std::uint8_t* data, std::size_t size) {
    std::vector<Entry> entries;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string section;
    std::size_t start = 0;
    while (start <= text.size() && entries.size() < kMaxEntries) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t close = line.rfind(']');
        if (!line.empty() && line.front() == '[' && close != std::string::npos) {
            section = line.substr(1, close - 1);
            entries.push_back({section, ""});
        } else if (const std::size_t equals = line.find('='); equals != std::string::npos) {
            entries.push_back({section, line.substr(0, equals)});
        }
    }
    if (entries.empty()) entries.push_back({"", ""});
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = vlfuzz::writeScratchFile("profile.ini", data, size);
    const std::vector<Entry> entries = entriesIn(data, size);
    const char* file = path.c_str();

    for (const Entry& entry : entries) {
        for (unsigned length : {1u, 7u, 4096u}) {
            std::vector<char> buffer(length);
            VLBase_GetProfileString(file, entry.section.c_str(), entry.key.c_str(), "default", buffer.data(),
                                    length);
        }
        int number = 0;
        VLBase_GetProfileInt(file, entry.section.c_str(), entry.key.c_str(), -1, &number);
        VLBase_SearchProfileConfig(file, entry.section.c_str(), entry.key.c_str());
    }

    const Entry& first = entries.front();
    const Entry& last = entries.back();
    VLBase_SetProfileString(file, first.section.c_str(), first.key.c_str(), "set by the fuzzer");
    VLBase_RemoveProfileConfig(file, last.section.c_str(), last.key.c_str());
    VLBase_RenameProfileSection(file, first.section.c_str(), "renamed");
    return 0;
}
