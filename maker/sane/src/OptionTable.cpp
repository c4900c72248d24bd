/*
 * Moves option values between untyped caller memory and OptionValue, where the option's type
 * decides which of the members i, f and s holds the value. A write decodes the caller's bytes,
 * checks them against the constraint, stores the result as the current value and encodes it back.
 * The backend functions use a different memory layout, but their writes are translated and join
 * the same path, so one set of checks serves both kinds of caller. Nothing here locks, so a caller
 * that shares an OptionSpec between threads has to guard it.
 */
#include "OptionTable.h"

#include <cmath>
#include <cstring>

namespace vlsane {
namespace {

// Calls the callback with one value of the option's representation.
void report(const OptionSpec& option, const OptionValue& value, int32_t roles, OptionValueCallback callback,
            void* context) {
    switch (option.type) {
    case ValueBool: {
        // The callback gets the address of a local, which is dead once the callback returns. A
        // Bool is one byte here, not the int32 of the backend layout.
        const uint8_t byte = value.i ? 1 : 0;
        callback(&byte, roles, option.constraint, context);
        break;
    }
    case ValueFloat:
        callback(&value.f, roles, option.constraint, context);
        break;
    case ValueString: {
        const std::string text = value.s;
        callback(&text, roles, option.constraint, context);
        break;
    }
    case ValueRecord: {
        OptionRecord record{};
        record.code = value.i;
        callback(&record, roles, option.constraint, context);
        break;
    }
    default:
        callback(&value.i, roles, option.constraint, context);
        break;
    }
}

// Compares only the member the type uses, so whatever the others hold does not matter. Floats have
// to match exactly; there is no tolerance.
bool same(const OptionSpec& option, const OptionValue& a, const OptionValue& b) {
    if (option.type == ValueFloat) return a.f == b.f;
    if (option.type == ValueString) return a.s == b.s;
    return a.i == b.i;
}

// Numbers are copied with memcpy, so their address need not be aligned. For a string, value has to
// point to a live std::string, not to characters.
OptionValue fromRepresentation(const OptionSpec& option, const void* value) {
    OptionValue result;
    switch (option.type) {
    case ValueBool:
        result.i = *static_cast<const uint8_t*>(value) ? 1 : 0;
        break;
    case ValueFloat:
        std::memcpy(&result.f, value, sizeof(float));
        break;
    case ValueString:
        result.s = *static_cast<const std::string*>(value);
        break;
    case ValueRecord:
        std::memcpy(&result.i, value, sizeof(int32_t));
        break;
    default:
        std::memcpy(&result.i, value, sizeof(int32_t));
        break;
    }
    return result;
}

void toRepresentation(const OptionSpec& option, const OptionValue& from, void* value) {
    switch (option.type) {
    case ValueBool:
        *static_cast<uint8_t*>(value) = from.i ? 1 : 0;
        break;
    case ValueFloat:
        std::memcpy(value, &from.f, sizeof(float));
        break;
    case ValueString:
        *static_cast<std::string*>(value) = from.s;
        break;
    default:
        std::memcpy(value, &from.i, sizeof(int32_t));
        break;
    }
}

// Checks a value against the constraint; a range value is moved to the nearest step.
int32_t constrain(const OptionSpec& option, OptionValue& value) {
    // NaN has to be stopped here: both range comparisons below are false for it, so it would pass
    // as in range.
    if (option.type == ValueFloat && !std::isfinite(value.f)) return StatusInvalid;
    if (option.constraint == ConstraintList) {
        // A list value is never moved to the nearest item; it equals one or is refused.
        for (const OptionValue& item : option.items)
            if (same(option, item, value)) return StatusGood;
        return StatusInvalid;
    }
    if (option.constraint != ConstraintRange) return StatusGood;
    if (option.type == ValueFloat) {
        if (value.f < option.minimum.f || value.f > option.maximum.f) return StatusInvalid;
        if (option.step.f > 0) {
            // With minimum 0, maximum 250 and step 100, the value 250 rounds to 3 steps, 300, and
            // fmin brings it back to 250. A float can therefore end on the maximum even when that
            // is not a whole number of steps away.
            const float steps = std::round((value.f - option.minimum.f) / option.step.f);
            value.f = std::fmin(option.maximum.f, option.minimum.f + steps * option.step.f);
        }
        return StatusGood;
    }
    if (value.i < option.minimum.i || value.i > option.maximum.i) return StatusInvalid;
    if (option.step.i > 1) {
        // The offset is taken in 64 bits because the distance between two int32 limits may not fit
        // in 32. With minimum 0, maximum 250 and step 100, 149 becomes (149 + 50) / 100 = 1 step,
        // so 100; 250 becomes 300, passes the maximum and drops one step to 200.
        const int64_t offset = static_cast<int64_t>(value.i) - option.minimum.i;
        const int64_t snapped =
            (offset + option.step.i / 2) / option.step.i * option.step.i + option.minimum.i;
        value.i = static_cast<int32_t>(snapped > option.maximum.i ? snapped - option.step.i : snapped);
    }
    return StatusGood;
}

} // namespace

// Cuts the text to size - 1 bytes and always terminates it: 300 bytes into a buffer of 256 leave
// 255 and the zero. The cut counts bytes, so it may split a multi-byte character.
void copyText(const std::string& text, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    const size_t length = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

void enumerateValues(const OptionSpec& option, OptionValueCallback callback, void* context) {
    if (!callback) return;
    if (option.constraint == ConstraintList) {
        // With items 100 and 200, current 300 and default 200, the calls are 100 with no role, 200
        // as default, then 300 as current plus the step bit.
        bool currentListed = false;
        bool defaultListed = false;
        for (const OptionValue& item : option.items) {
            const bool isCurrent = same(option, item, option.current);
            const bool isDefault = same(option, item, option.defaultValue);
            currentListed = currentListed || isCurrent;
            defaultListed = defaultListed || isDefault;
            report(option, item, (isCurrent ? RoleCurrent : 0) | (isDefault ? RoleDefault : 0), callback,
                   context);
        }
        // A value outside the items carries the step bit as well, so that it is not taken for one.
        if (!currentListed) report(option, option.current, RoleCurrent | RoleStep, callback, context);
        if (!defaultListed) report(option, option.defaultValue, RoleDefault | RoleStep, callback, context);
        return;
    }
    if (option.constraint == ConstraintRange) {
        report(option, option.minimum, RoleMinimum, callback, context);
        report(option, option.maximum, RoleMaximum, callback, context);
        report(option, option.step, RoleStep, callback, context);
    }
    report(option, option.current, RoleCurrent, callback, context);
    report(option, option.defaultValue, RoleDefault, callback, context);
}

// Works on a candidate, so a refused value leaves both the option and the caller's memory as they
// were. Records are turned away before value is read.
int32_t writeValue(OptionSpec& option, void* value) {
    if (!value) return StatusInvalid;
    if (!option.writable || option.type == ValueRecord) return StatusAccessDenied;
    OptionValue candidate = fromRepresentation(option, value);
    const int32_t status = constrain(option, candidate);
    if (status != StatusGood) return status;
    option.current = candidate;
    // Hands the stored value back, since constrain may have moved it to a step.
    toRepresentation(option, candidate, value);
    return StatusGood;
}

// Does not look at the constraint or at writable. For a string, value has to offer
// BackendTextBytes bytes, whatever the length of the text.
int32_t readForBackend(const OptionSpec& option, void* value) {
    if (!value) return StatusInvalid;
    switch (option.type) {
    case ValueFloat:
        std::memcpy(value, &option.current.f, sizeof(float));
        return StatusGood;
    case ValueString:
        copyText(option.current.s, static_cast<char*>(value), BackendTextBytes);
        return StatusGood;
    case ValueRecord:
        return StatusUnsupported;
    default:
        std::memcpy(value, &option.current.i, sizeof(int32_t));
        return StatusGood;
    }
}

int32_t writeFromBackend(OptionSpec& option, const void* value) {
    if (!value) return StatusInvalid;
    switch (option.type) {
    case ValueBool: {
        int32_t word = 0;
        std::memcpy(&word, value, sizeof(word));
        // Reduced to 0 or 1 before narrowing: a word of 256 cast straight to a byte would read as
        // false.
        uint8_t byte = word ? 1 : 0;
        return writeValue(option, &byte);
    }
    case ValueString: {
        const char* text = static_cast<const char*>(value);
        // At most 255 bytes are looked at, so text without a terminator does not run past the
        // buffer. The value that writeValue hands back stays in the local copy; a backend that
        // wants it has to read the option again.
        std::string copy(text, strnlen(text, BackendTextBytes - 1));
        return writeValue(option, &copy);
    }
    case ValueFloat: {
        float number = 0;
        std::memcpy(&number, value, sizeof(number));
        return writeValue(option, &number);
    }
    default: {
        int32_t number = 0;
        std::memcpy(&number, value, sizeof(number));
        return writeValue(option, &number);
    }
    }
}

std::string describeValue(const OptionSpec& option, const void* value) {
    if (!value) return "null";
    const OptionValue decoded = fromRepresentation(option, value);
    switch (option.type) {
    case ValueFloat:
        return std::to_string(decoded.f);
    case ValueString:
        return "\"" + decoded.s + "\"";
    default:
        return std::to_string(decoded.i);
    }
}

} // namespace vlsane
