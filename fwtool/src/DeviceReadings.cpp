/*
 * Turns raw device answers into speeds, verdicts and text, and edited text back into a number. The
 * functions are independent and share only fixed limits and a constant table built on first use,
 * so their call order does not matter.
 */
#include "DeviceReadings.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kSpeedIsPagesPerMinute = 40;
constexpr double kDistortionLimit = 9999.0;

// Pages per minute of speed modes 1, 2, 3, ... per model.
const std::map<QString, std::vector<int>>& speedTables() {
    static const std::map<QString, std::vector<int>> tables = {
        {QStringLiteral("R500"), {70, 80, 90, 110}},
        {QStringLiteral("R600"), {100, 110, 120, 130}},
        {QStringLiteral("R700"), {40, 50, 60, 70}},
        {QStringLiteral("R800"), {40, 50, 60, 70, 80}},
    };
    return tables;
}

// NaN fails both comparisons, so it is refused without a separate test.
bool withinLimits(double value) {
    return value >= 0.0 && value <= kDistortionLimit;
}

} // namespace

int speedForMode(const QString& firmwareNumber, int mode) {
    if (mode >= kSpeedIsPagesPerMinute) return mode;
    // "R7393B0500" gives "R700", so mode 2 reads index 1, which is 50.
    const QString model = firmwareNumber.left(2) + QLatin1String("00");
    auto table = speedTables().find(model);
    // The range test must precede the subtraction: mode 0 would otherwise wrap to a huge index.
    if (table == speedTables().end() || mode < 1 || mode > static_cast<int>(table->second.size())) return 0;
    return table->second[static_cast<size_t>(mode - 1)];
}

bool correctionControlsAllowed(uint32_t deviceId) {
    const uint32_t product = deviceId >> 16;
    if (product == 0) return true;
    char text[16];
    std::snprintf(text, sizeof text, "%x", product);
    // %x writes no leading zeros: identifier 0x07020001 gives "702" and is refused. Identifiers
    // below 0x10000 carry no product and were allowed above.
    const QString hex = QString::fromLatin1(text);
    return hex != QLatin1String("702") && hex != QLatin1String("802");
}

bool distortionResultAccepted(int status, double first, double second, double third) {
    if (status != 0) return false;
    if (!withinLimits(first) || !withinLimits(second)) return false;
    return third >= 0.0; // false for NaN as well
}

QString distortionText(double value) {
    return QString::number(value, 'f', 4);
}

std::optional<float> distortionFromText(const QString& text) {
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (!ok || !(value > kDistortionAbove && value < kDistortionBelow)) return std::nullopt; // NaN too
    return value;
}
