/*
 * Turns the arguments into LauncherOptions and decides from two tables what they ask for. kOptions
 * leads from a prefix to the field it fills, and kModeNeeds from a type to the fields that must
 * not be empty. modeOf and commandLineProblem both build on missingOptions, so the mode chosen and
 * the problem told agree.
 */
#include "LauncherOptions.h"

namespace vlupgrade {
namespace {

// Pairs a prefix with a pointer to member, so that one loop can write or read whichever field the
// row names.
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
    // compare stops at the end of a shorter text, so "-type" without the equals sign does not
    // match "-type=" and is ignored.
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

LauncherOptions parseLauncherArguments(const std::vector<std::string>& arguments) {
    LauncherOptions options;
    for (const std::string& argument : arguments) {
        for (const OptionField& option : kOptions) {
            std::string prefix = option.prefix;
            if (!beginsWith(argument, prefix)) continue;
            // Only the prefix is cut off: "-desc=a=b" stores "a=b", and a later "-desc=" empties
            // the field again.
            options.*option.value = argument.substr(prefix.size());
            break;
        }
    }
    if (options.language != "english") options.language = "chinese";
    return options;
}

namespace {

// Each mode: its type text (compared exactly) and the options it needs besides, in the order of the
// usage text.
struct ModeNeeds {
    const char* type;
    LauncherMode mode;
    std::vector<OptionField> needed;
};

const ModeNeeds kModeNeeds[] = {
    {"postinstallinfo",
     LauncherMode::PostInstallInfo,
     {{"-appName=", &LauncherOptions::appName}, {"-oemName=", &LauncherOptions::oemName}}},
    {"postuninstallinfo",
     LauncherMode::PostUninstallInfo,
     {{"-appName=", &LauncherOptions::appName}, {"-oemName=", &LauncherOptions::oemName}}},
    {"upgrade",
     LauncherMode::Upgrade,
     {{"-appName=", &LauncherOptions::appName},
      {"-oemName=", &LauncherOptions::oemName},
      {"-pkgpath=", &LauncherOptions::pkgpath}}},
};

const ModeNeeds* modeNamedBy(const std::string& type) {
    for (const ModeNeeds& mode : kModeNeeds)
        if (type == mode.type) return &mode;
    return nullptr;
}

} // namespace

LauncherMode modeOf(const LauncherOptions& options) {
    const ModeNeeds* mode = modeNamedBy(options.type);
    // The mode pointer is tested first because missingOptions is also empty for an unknown type.
    return mode && missingOptions(options).empty() ? mode->mode : LauncherMode::Nothing;
}

std::vector<std::string> missingOptions(const LauncherOptions& options) {
    if (options.type.empty()) return {"-type="};
    std::vector<std::string> missing;
    if (const ModeNeeds* mode = modeNamedBy(options.type)) {
        for (const OptionField& option : mode->needed)
            if ((options.*option.value).empty()) missing.emplace_back(option.prefix);
    }
    return missing;
}

std::string commandLineProblem(const LauncherOptions& options) {
    if (modeOf(options) != LauncherMode::Nothing) return {};
    const std::vector<std::string> missing = missingOptions(options);
    // No mode and yet nothing missing leaves one reason: the type is not in the table.
    if (missing.empty()) return "unknown type \"-type=" + options.type + "\"";
    std::string text = missing.size() == 1 ? "missing option " : "missing options ";
    // Without both names an upgrade gives "missing options -appName=, -oemName=".
    for (size_t index = 0; index < missing.size(); ++index)
        text += (index == 0 ? "" : ", ") + missing[index];
    return text;
}

std::string launcherUsage() {
    return "usage: VLUpgradeApp -type=upgrade -appName=<application> -oemName=<brand> "
           "-pkgpath=<installation package> [-language=english]\n"
           "       VLUpgradeApp -type=postinstallinfo|postuninstallinfo -appName=<application> "
           "-oemName=<brand> [-desc=<text>]\n";
}

} // namespace vlupgrade
