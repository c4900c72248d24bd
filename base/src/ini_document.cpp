/*
 * Turns INI text into ordered sections and entries, edits them and writes them back. parse() drops
 * blank lines, lines starting with a semicolon and entries before the first section, so a parse
 * followed by serialize() loses them. Sections are matched on their whole bracketed line and keys
 * byte for byte, without trimming or case folding. Lookups and edits go through findSection(),
 * which takes the first match, so a later section of the same name is kept but stays out of reach
 * while the first stands.
 */
#include "ini_document.h"

#include <algorithm>

namespace vl::base {
namespace {

// Splits the bytes into lines, each ending after its line feed and read whole however long, so a long
// value (a deep folder path) survives a rewrite. A CR LF pair counts as one line end; a lone CR
// stays a byte.
std::vector<std::string> readLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        line += c;
        if (c == '\n') {
            lines.push_back(std::move(line));
            // A moved-from string has unspecified content, so it is cleared before it collects the
            // next line.
            line.clear();
        }
    }
    // The last line may lack a line feed.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// A line is handled as a C string: it ends at its first NUL byte.
std::string_view asCString(const std::string& line) {
    return std::string_view(line.c_str());
}

} // namespace

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument document;
    for (const std::string& whole : readLines(bytes)) {
        std::string_view line = asCString(whole);
        if (line.empty() || line[0] == ';' || line[0] == '\r' || line[0] == '\n') continue;
        // The first character is no line end, so the cut line is not empty and line[0] below is
        // valid. A lone CR also ends the text here.
        line = line.substr(0, line.find_first_of("\r\n"));
        if (line[0] == '[') {
            // The line is kept whole, so "[a] x" is not found under the name "a".
            document.sections_.push_back(IniSection{std::string(line), {}});
            continue;
        }
        if (document.sections_.empty()) continue;
        // The first equals sign splits the line: "a=b=c" gives key "a" and value "b=c". Without
        // one, the whole line is the key, and serialize() writes it back with "=" added.
        size_t equals = line.find('=');
        IniEntry entry;
        entry.key = std::string(line.substr(0, equals));
        if (equals != std::string_view::npos) entry.value = std::string(line.substr(equals + 1));
        document.sections_.back().entries.push_back(std::move(entry));
    }
    return document;
}

std::string IniDocument::serialize() const {
    std::string out;
    for (const IniSection& section : sections_) {
        out += section.line;
        out += "\r\n";
        for (const IniEntry& entry : section.entries) {
            out += entry.key;
            out += '=';
            out += entry.value;
            out += "\r\n";
        }
    }
    return out;
}

std::string IniDocument::sectionLine(std::string_view name) {
    std::string line = "[";
    line += name;
    line += ']';
    return line;
}

IniSection* IniDocument::findSection(std::string_view name) {
    const std::string line = sectionLine(name);
    auto it =
        std::find_if(sections_.begin(), sections_.end(), [&](const IniSection& s) { return s.line == line; });
    // Points into sections_, so adding or erasing a section can invalidate it.
    return it == sections_.end() ? nullptr : &*it;
}

const IniSection* IniDocument::findSection(std::string_view name) const {
    // Casting const away is sound because the other overload only reads.
    return const_cast<IniDocument*>(this)->findSection(name);
}

const std::string* IniDocument::find(std::string_view section, std::string_view key) const {
    const IniSection* found = findSection(section);
    if (!found) return nullptr;
    for (const IniEntry& entry : found->entries) {
        if (entry.key == key) return &entry.value;
    }
    return nullptr;
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    IniSection* found = findSection(section);
    if (!found) {
        sections_.push_back(
            IniSection{sectionLine(section), {IniEntry{std::string(key), std::string(value)}}});
        return;
    }
    for (IniEntry& entry : found->entries) {
        if (entry.key == key) {
            entry.value = std::string(value);
            return;
        }
    }
    found->entries.push_back(IniEntry{std::string(key), std::string(value)});
}

void IniDocument::removeEntry(std::string_view section, std::string_view key) {
    IniSection* found = findSection(section);
    if (!found) return;
    auto& entries = found->entries;
    auto it = std::find_if(entries.begin(), entries.end(), [&](const IniEntry& e) { return e.key == key; });
    // A section whose last entry goes keeps its header line.
    if (it != entries.end()) entries.erase(it);
}

void IniDocument::removeSection(std::string_view section) {
    IniSection* found = findSection(section);
    // The pointer's distance from data() is the index erase() needs: 2 for the third section.
    if (found) sections_.erase(sections_.begin() + (found - sections_.data()));
}

void IniDocument::renameSection(std::string_view oldSection, std::string_view newSection) {
    IniSection* found = findSection(oldSection);
    // Entries and position stay. The new name is not checked against other sections, so two may
    // share it, and lookups then take the earlier.
    if (found) found->line = sectionLine(newSection);
}

} // namespace vl::base
