// For tests of the files the suite writes: what readers written by others find in them (poppler's
// pdfinfo once qpdf's check passes, libtiff's tiffinfo, ImageMagick's identify), so that a file our
// own reader accepts is also one every other reader takes.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vl::testing {

// What the shell command writes on both its streams; *status receives its exit status.
inline std::string commandOutput(const std::string& command, int* status) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        *status = -1;
        return {};
    }
    std::string output;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    *status = ::pclose(pipe);
    return output;
}

// pdfinfo's page count of a PDF that qpdf --check finds whole without a warning (a reader that has
// to mend the file does not count); -1 when either refuses it.
inline int pdfPages(const std::string& path) {
    int status = 0;
    const std::string checked = commandOutput("qpdf --check '" + path + "'", &status);
    if (status != 0 || checked.find("No syntax or stream encoding errors found") == std::string::npos)
        return -1;
    const std::string info = commandOutput("pdfinfo '" + path + "'", &status);
    const size_t at = info.find("Pages:");
    return status != 0 || at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The directories tiffinfo lists; -1 when it reports an error.
inline int tiffPages(const std::string& path) {
    int status = 0;
    const std::string output = commandOutput("tiffinfo '" + path + "'", &status);
    if (status != 0) return -1;
    int directories = 0;
    for (size_t at = 0; (at = output.find("TIFF Directory at offset", at)) != std::string::npos; ++at)
        ++directories;
    return directories;
}

// The frames identify lists in a GIF; -1 when it refuses the file.
inline int gifFrames(const std::string& path) {
    int status = 0;
    const std::string frames = commandOutput("identify -format '%W %H\\n' '" + path + "'", &status);
    return status != 0 ? -1 : int(std::count(frames.begin(), frames.end(), '\n'));
}

} // namespace vl::testing
