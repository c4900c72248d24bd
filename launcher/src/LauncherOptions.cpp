#include "LauncherOptions.h"

namespace vlupgrade {
namespace {

struct OptionField {
    const char* prefix;
    std::string LauncherOptions::*value;
};

// Tested in this order; the first prefix that matches takes the argument.
const OptionField kOptions[] = {
    {"-type=", &LauncherOptions::type},       {"-appName=", &LauncherOptions::appName},
    {"-oemName=", &LauncherOptions::oemName}, {"-desc=", &LauncherOptions::desc},
    {"-pkgpath=", &LauncherOptions::pkgpath}, {"-language=", &LauncherOptions::language},
};

bool beginsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

LauncherOptions parseLauncherArguments(const std::vector<std::string>& arguments) {
    LauncherOptions options;
    for (const std::string& argument : arguments) {
        for (const OptionField& option : kOptions) {
            std::string prefix = option.prefix;
            if (!beginsWith(argument, prefix)) continue;
            options.*option.value = argument.substr(prefix.size());
            break;
        }
    }
    if (options.language != "english") options.language = "chinese";
    return options;
}

LauncherMode modeOf(const LauncherOptions& options) {
    bool named = !options.appName.empty() && !options.oemName.empty();
    if (options.type == "postinstallinfo" && named) return LauncherMode::PostInstallInfo;
    if (options.type == "postuninstallinfo" && named) return LauncherMode::PostUninstallInfo;
    if (options.type == "upgrade" && named && !options.pkgpath.empty()) return LauncherMode::Upgrade;
    return LauncherMode::Nothing;
}

} // namespace vlupgrade
