/*
 * Builds the library's crop parameters from the options, putting fixed values where a switch is
 * off.
 */
#include "AutoCropOptions.h"

VLImgProcAutoCropParam autoCropParam(const AutoCropOptions& options) {
    VLImgProcAutoCropParam param{};
    // With fillBlank off, the stored convex and autoColor are ignored; useAdvancedParam does the
    // same for the three below.
    param.convex = options.fillBlank ? uint32_t(options.convex) : 1u;
    param.autoColor = options.fillBlank ? uint32_t(options.autoColor) : 0u;
    param.threshold = options.useAdvancedParam ? double(options.threshold) : 40.0;
    param.noise = options.useAdvancedParam ? options.noise : 8;
    param.indent = options.useAdvancedParam ? options.indent : 5;
    param.reserved0 = 0;
    param.reserved1 = 1;
    return param;
}

bool autoCropWanted(const AutoCropOptions& options) {
    return options.crop || options.deskew || options.fillBlank;
}
