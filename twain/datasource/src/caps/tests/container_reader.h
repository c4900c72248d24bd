// Decodes answer containers for assertions: kind, item type, items and indexes.
#pragma once

#include "twpp/containers.h"
#include "twpp/memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace caps_test {

struct Decoded {
    Twpp::ConType conType = Twpp::ConType::DontCare;
    std::uint16_t cap = 0;
    std::uint16_t itemType = 0;
    std::vector<std::uint32_t> items; // raw items of up to 4 bytes (Fix32 as whole << 16 | frac)
    std::uint32_t currentIndex = 0;
    std::uint32_t defaultIndex = 0;
    // Range fields
    std::uint32_t min = 0, max = 0, step = 0, defaultValue = 0, currentValue = 0;
    std::vector<std::uint8_t> bytes; // the whole container
    std::uint32_t one() const { return items.empty() ? 0xDEADBEEF : items[0]; }
    std::string text() const { // a OneValue Str255's text
        if (bytes.size() < 2) return {};
        const char* chars = reinterpret_cast<const char*>(bytes.data() + 2);
        return std::string(chars, strnlen(chars, bytes.size() - 2));
    }
};

inline std::uint32_t readItem(const std::uint8_t* p, std::uint32_t size) {
    std::uint32_t v = 0;
    if (size == 1) return p[0];
    if (size == 2) {
        std::uint16_t s = 0;
        std::memcpy(&s, p, 2);
        return s;
    }
    std::memcpy(&v, p, 4);
    return v;
}

inline std::uint32_t fix(std::int16_t whole, std::uint16_t frac) {
    return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(whole)) << 16) | frac;
}
inline std::uint32_t fix(Twpp::Fix32 value) {
    return fix(value.whole(), value.frac());
}

// Bytes of one item by the TWAIN item types (0 for a value that is none).
inline std::size_t twainItemSize(std::uint16_t itemType) {
    switch (itemType) {
    case 0:
    case 3:
        return 1; // Int8, UInt8
    case 1:
    case 4:
    case 6:
        return 2; // Int16, UInt16, Bool
    case 2:
    case 5:
    case 7:
        return 4; // Int32, UInt32, Fix32
    case 8:
        return 16; // Frame
    case 9:
        return 34; // Str32
    case 10:
        return 66; // Str64
    case 11:
        return 130; // Str128
    case 12:
        return 256; // Str255
    case 15:
        return sizeof(void*); // Handle
    default:
        return 0;
    }
}

// The length of a container as its header states it by the TWAIN layouts (0: no container).
inline std::size_t statedLength(Twpp::ConType conType, const std::uint8_t* p) {
    if (!p) return 0;
    std::uint16_t itemType = 0;
    std::uint32_t count = 0;
    std::memcpy(&itemType, p, 2);
    const std::size_t itemSize = twainItemSize(itemType);
    switch (conType) {
    case Twpp::ConType::OneValue:
        return 2 + std::max<std::size_t>(4, itemSize);
    case Twpp::ConType::Range:
        return 22;
    case Twpp::ConType::Enumeration:
        std::memcpy(&count, p + 2, 4);
        return 14 + count * itemSize;
    case Twpp::ConType::Array:
        std::memcpy(&count, p + 2, 4);
        return 6 + count * itemSize;
    default:
        return 0;
    }
}

// The container bytes of a capability answer (p may be null: no container).
inline Decoded decodeBytes(Twpp::ConType conType, std::uint16_t cap, const std::uint8_t* p,
                           std::size_t size) {
    Decoded d;
    d.conType = conType;
    d.cap = cap;
    if (!p || size < 2) return d;
    d.bytes.assign(p, p + size);
    std::memcpy(&d.itemType, p, 2);
    const bool isString = d.itemType >= 9 && d.itemType <= 12;
    const std::uint32_t itemSize = isString ? 0 : Twpp::typeSize(Twpp::Type(d.itemType));
    switch (d.conType) {
    case Twpp::ConType::OneValue:
        if (itemSize == 2 || itemSize == 1) {
            d.items.push_back(readItem(p + 2, itemSize));
        } else if (itemSize == 4) {
            const std::uint32_t raw = readItem(p + 2, 4);
            // Fix32 items are stored {whole, frac}
            if (d.itemType == 7) {
                std::int16_t whole = 0;
                std::uint16_t frac = 0;
                std::memcpy(&whole, p + 2, 2);
                std::memcpy(&frac, p + 4, 2);
                d.items.push_back(fix(whole, frac));
            } else {
                d.items.push_back(raw);
            }
        }
        break;
    case Twpp::ConType::Enumeration:
    case Twpp::ConType::Array: {
        std::uint32_t count = 0;
        std::memcpy(&count, p + 2, 4);
        std::uint32_t offset = 6;
        if (d.conType == Twpp::ConType::Enumeration) {
            std::memcpy(&d.currentIndex, p + 6, 4);
            std::memcpy(&d.defaultIndex, p + 10, 4);
            offset = 14;
        }
        if (isString) break;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* item = p + offset + i * itemSize;
            if (d.itemType == 7) {
                std::int16_t whole = 0;
                std::uint16_t frac = 0;
                std::memcpy(&whole, item, 2);
                std::memcpy(&frac, item + 2, 2);
                d.items.push_back(fix(whole, frac));
            } else {
                d.items.push_back(readItem(item, itemSize));
            }
        }
        break;
    }
    case Twpp::ConType::Range: {
        std::uint32_t f[5];
        std::memcpy(f, p + 2, 20);
        d.min = f[0];
        d.max = f[1];
        d.step = f[2];
        d.defaultValue = f[3];
        d.currentValue = f[4];
        if (d.itemType == 7) // Fix32 fields as whole << 16 | frac
            for (std::uint32_t* field : {&d.min, &d.max, &d.step, &d.defaultValue, &d.currentValue})
                *field =
                    fix(static_cast<std::int16_t>(*field & 0xFFFF), static_cast<std::uint16_t>(*field >> 16));
        break;
    }
    default:
        break;
    }
    return d;
}

inline Decoded decode(Twpp::Capability& cap) {
    if (!cap.container()) return decodeBytes(cap.conType(), cap.id(), nullptr, 0);
    Twpp::LockedData locked(cap.container());
    return decodeBytes(cap.conType(), cap.id(), locked.bytes(), statedLength(cap.conType(), locked.bytes()));
}

// Application capabilities for Set: a OneValue of one item.
template <class T>
Twpp::Capability oneValue(std::uint16_t cap, T value) {
    return Twpp::createOneValue(Twpp::CapType(cap), value);
}

} // namespace caps_test
