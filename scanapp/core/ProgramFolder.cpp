/*
 * Asks the base library for the program's file and then for that file's folder, each into a buffer
 * that the helper enlarges when told it is too small.
 */
#include "ProgramFolder.h"

#include "TextBuffer.h"

#include "VLBase.h"

std::string programFolder() {
    const std::string program = readGrowingBuffer([](char* buffer, unsigned int length) {
        // Any failure counts as too small, so giving up is left to the helper; its empty result
        // ends the function below.
        return VLBase_GetModuleName(nullptr, buffer, length) == VL_OK ? FitResult::Fits : FitResult::TooSmall;
    });
    if (program.empty()) return {};
    return readGrowingBuffer([&](char* buffer, unsigned int length) {
        return VLBase_GetFilePath(program.c_str(), buffer, length) == VL_OK ? FitResult::Fits
                                                                            : FitResult::TooSmall;
    });
}
