// The ini dialect of the profile exports: sections and entries parsed byte for byte, first match
// wins, everything but section and entry lines dropped when the file is written back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vl::base {

struct IniEntry {
    std::string key;
    std::string value;
};

struct IniSection {
    std::string line; // the section line as read, brackets and anything after them included
    std::vector<IniEntry> entries;
};

class IniDocument {
public:
    static IniDocument parse(std::string_view bytes);
    // The file content: section lines and key=value lines, each ended by CR LF.
    std::string serialize() const;

    // The value of the first matching key of the first matching section, or null.
    const std::string* find(std::string_view section, std::string_view key) const;
    // Replaces the first matching entry's value, or appends the entry to the first matching section,
    // or appends a new section holding it.
    void set(std::string_view section, std::string_view key, std::string_view value);
    void removeEntry(std::string_view section, std::string_view key);
    void removeSection(std::string_view section);
    // Gives the first section matching the old name the line of the new name, keeping its place.
    void renameSection(std::string_view oldSection, std::string_view newSection);

    const std::vector<IniSection>& sections() const { return sections_; }

private:
    static std::string sectionLine(std::string_view name);
    IniSection* findSection(std::string_view name);
    const IniSection* findSection(std::string_view name) const;

    std::vector<IniSection> sections_;
};

} // namespace vl::base
