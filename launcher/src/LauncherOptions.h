// The launcher's command line: six options, each one argument, and the mode they choose.
#pragma once

#include <string>
#include <vector>

namespace vlupgrade {

// Values of the options; each starts empty. Texts are the arguments' bytes (UTF-8).
struct LauncherOptions {
    std::string type;
    std::string appName;
    std::string oemName;
    std::string desc;
    std::string pkgpath;
    std::string language; // "english" or "chinese" once parsed
};

enum class LauncherMode { Nothing, PostInstallInfo, PostUninstallInfo, Upgrade };

// The options of the arguments after the program name. An argument counts when it begins with
// one of the options (case-sensitive, tested in a fixed order); a later one replaces an earlier
// value; other arguments are ignored. Any language but exactly "english" becomes "chinese".
LauncherOptions parseLauncherArguments(const std::vector<std::string>& arguments);

// The mode the options ask for, Nothing when the type is unknown or a value it needs is empty.
LauncherMode modeOf(const LauncherOptions& options);

// The options that the mode of the type needs and that are missing or empty, as they are written on
// the command line ("-pkgpath="), in the order of the usage text; only "-type=" when no type is
// given; none for a complete command line or a type that names no mode.
std::vector<std::string> missingOptions(const LauncherOptions& options);

// Why the command line runs no mode, in English, one line without the program's name: the missing
// options or the unknown type. Empty when it runs a mode.
std::string commandLineProblem(const LauncherOptions& options);

// How the launcher is started, one line per mode, each beginning with the program's name.
std::string launcherUsage();

} // namespace vlupgrade
