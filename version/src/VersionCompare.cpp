/*
 * Orders two dotted version texts by turning each into a list of numbers and comparing the lists
 * from the left, so "1.10" is newer than "1.9".
 */
#include "VersionCompare.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vlversion {
namespace {

// A part read like atoi, but saturating instead of overflowing.
long long partValue(const std::string& part) {
    return std::strtoll(part.c_str(), nullptr, 10);
}

// Gives one part more than the text has dots, so the list is never empty: "" gives {0} and "2."
// gives {2, 0}.
std::vector<long long> partsOf(const char* text) {
    std::vector<long long> parts;
    const char* start = text;
    for (;;) {
        const char* dot = std::strchr(start, '.');
        if (!dot) {
            parts.push_back(partValue(start));
            return parts;
        }
        parts.push_back(partValue(std::string(start, dot)));
        start = dot + 1;
    }
}

} // namespace

int compareVersionStrings(const char* version1, const char* version2) {
    std::vector<long long> parts1 = partsOf(version1);
    std::vector<long long> parts2 = partsOf(version2);
    for (size_t i = 0; i < parts1.size() && i < parts2.size(); ++i) {
        if (parts1[i] < parts2[i]) return -1;
        if (parts1[i] > parts2[i]) return 1;
    }
    // "1.2" against "1.2.0" gets here with 2 parts against 3 and answers -1.
    if (parts1.size() < parts2.size()) return -1;
    if (parts1.size() > parts2.size()) return 1;
    return 0;
}

} // namespace vlversion
