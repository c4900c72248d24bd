// Files the launcher tests make: private folders, executable scripts standing for packages and
// for the elevation command, and reading back what they recorded.
#pragma once

#include <string>
#include <vector>

// A new private folder under the test's TMPDIR.
std::string newLauncherTempFolder();

// Writes an executable shell script with the given body after its "#!/bin/sh" line.
void writeScript(const std::string& path, const std::string& body);

// The lines of a file, empty when it does not exist.
std::vector<std::string> readLines(const std::string& path);

bool pathExists(const std::string& path);

// An elevation command that writes its arguments, one a line, to its log and then runs them; while
// decline is set it only records and ends as a dismissed authentication does (126).
struct FakeElevation {
    explicit FakeElevation(const std::string& folder, bool decline = false);
    ~FakeElevation();
    std::vector<std::string> recordedArguments() const { return readLines(log); }

    std::string command;
    std::string log;
};
