// Pure rules for what the maintenance window shows of a device's answers.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Pages per minute for a speed mode: 40 or more is the speed itself; smaller modes index the
// model's table (mode 1 first), the model being the firmware number's series followed by "00".
// 0 when the mode has no entry (unknown model, mode below 1 or beyond the table).
int speedForMode(const QString& firmwareNumber, int mode);

// False for the products (upper 16 bits of the device identifier) without correction functions.
bool correctionControlsAllowed(uint32_t deviceId);

// The measured distortion record is usable: status 0, first two values within 0..9999, the
// third not negative; values that are not numbers are refused.
bool distortionResultAccepted(int status, double first, double second, double third);

// Four decimals, fixed notation.
QString distortionText(double value);

// The distortion values the driver accepts lie strictly between these two.
inline constexpr float kDistortionAbove = 0.0f;
inline constexpr float kDistortionBelow = 10.0f;

// The text of the distortion edit as the value to write; nothing when it is not a number or lies
// outside the driver's range.
std::optional<float> distortionFromText(const QString& text);
