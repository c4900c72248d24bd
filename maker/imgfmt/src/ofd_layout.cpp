/*
 * Turns a picture's size in pixels and its resolution into the millimetre boxes a page is
 * described with, and supplies the picture names, document identifier and date. Nothing is kept
 * between calls.
 */
#include "ofd_layout.h"

#include <cstdio>
#include <ctime>
#include <random>

namespace vl::imgfmt {

OfdPageLayout ofdPageLayout(bool png, uint32_t width, uint32_t height, Resolution resolution,
                            const std::vector<TextBox>& words) {
    OfdPageLayout page;
    page.png = png;
    // Each axis falls back to 72 by itself. At 300 dpi, 2480 pixels become 2480 * 25.4 / 300 =
    // 209.97 mm.
    const double mmPerPixelX = 25.4 / (resolution.x ? resolution.x : 72);
    const double mmPerPixelY = 25.4 / (resolution.y ? resolution.y : 72);
    page.widthMm = width * mmPerPixelX;
    page.heightMm = height * mmPerPixelY;
    for (const TextBox& word : words)
        page.words.push_back({word.text, word.left * mmPerPixelX, word.top * mmPerPixelY,
                              word.width * mmPerPixelX, word.height * mmPerPixelY});
    return page;
}

std::string ofdImageName(size_t index, bool png) {
    return "Doc_0/Res/Image_" + std::to_string(index) + (png ? ".png" : ".jpg");
}

std::string newOfdDocumentId() {
    std::random_device random;
    // Four 32-bit values of eight digits each, zero-padded, plus the terminator.
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", random(), random(), random(), random());
    return text;
}

std::string ofdToday() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

} // namespace vl::imgfmt
