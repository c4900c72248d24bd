// Capability calls through the manager to the built source, on the test profiles of the
// simulated scanner: answers decoded and their containers freed as an application frees them.
#pragma once

#include "container_reader.h"
#include "ds_harness.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace capsentry {

struct CapAnswer {
    TW_UINT16 rc = 0;
    TW_UINT16 condition = 0;
    caps_test::Decoded decoded;
    // The source put another container in place of the one the application sent (whose block the
    // application then loses track of).
    bool replacedSentContainer = false;
    bool success() const { return rc == TWRC_SUCCESS; }
};

// An application container: allocated through the tracked manager memory, freed by the test.
class AppContainer {
public:
    AppContainer(TW_UINT16 conType, std::vector<std::uint8_t> bytes) : m_conType(conType) {
        m_handle = dstest::MemoryTracker::allocate(static_cast<TW_UINT32>(bytes.size()));
        std::memcpy(dstest::MemoryTracker::lock(m_handle), bytes.data(), bytes.size());
        dstest::MemoryTracker::unlock(m_handle);
    }
    ~AppContainer() { dstest::MemoryTracker::free(m_handle); }
    AppContainer(const AppContainer&) = delete;
    AppContainer& operator=(const AppContainer&) = delete;

    TW_HANDLE handle() const { return m_handle; }
    TW_UINT16 conType() const { return m_conType; }

    static AppContainer oneValue(TW_UINT16 itemType, std::uint32_t item) {
        std::vector<std::uint8_t> bytes(6);
        std::memcpy(bytes.data(), &itemType, 2);
        std::memcpy(bytes.data() + 2, &item, 4);
        return AppContainer(TWON_ONEVALUE, bytes);
    }
    static AppContainer oneValueText(const std::string& text) {
        std::vector<std::uint8_t> bytes(258);
        const TW_UINT16 itemType = TWTY_STR255;
        std::memcpy(bytes.data(), &itemType, 2);
        std::memcpy(bytes.data() + 2, text.data(), std::min<std::size_t>(text.size(), 255));
        return AppContainer(TWON_ONEVALUE, bytes);
    }
    static AppContainer array(TW_UINT16 itemType, std::vector<std::uint8_t> items, std::uint32_t count) {
        std::vector<std::uint8_t> bytes(6);
        std::memcpy(bytes.data(), &itemType, 2);
        std::memcpy(bytes.data() + 2, &count, 4);
        bytes.insert(bytes.end(), items.begin(), items.end());
        return AppContainer(TWON_ARRAY, bytes);
    }

private:
    TW_UINT16 m_conType;
    TW_HANDLE m_handle = nullptr;
};

inline std::uint32_t fix32Item(std::int16_t whole, std::uint16_t frac) {
    return static_cast<std::uint16_t>(whole) | (static_cast<std::uint32_t>(frac) << 16);
}

// One DAT_CAPABILITY call; the source's answer container (if any) is decoded and freed.
inline CapAnswer capCall(dstest::TwainApp& app, std::uint16_t cap, TW_UINT16 msg,
                         const AppContainer* sent = nullptr) {
    TW_CAPABILITY record{};
    record.Cap = cap;
    record.ConType = sent ? sent->conType() : TWON_DONTCARE16;
    record.hContainer = sent ? sent->handle() : nullptr;
    CapAnswer answer;
    answer.rc = app.call(DG_CONTROL, DAT_CAPABILITY, msg, &record);
    answer.condition = answer.rc == TWRC_SUCCESS ? TWCC_SUCCESS : app.condition();
    const TW_HANDLE handle = record.hContainer;
    answer.replacedSentContainer = sent && handle != sent->handle();
    if (handle && (!sent || handle != sent->handle())) {
        const auto* bytes = static_cast<const std::uint8_t*>(dstest::MemoryTracker::lock(handle));
        const auto conType = static_cast<Twpp::ConType>(record.ConType);
        // The source allocates exactly what the header states: all an application can know of it.
        const std::size_t length = caps_test::statedLength(conType, bytes);
        EXPECT_EQ(dstest::MemoryTracker::blockSize(handle), length)
            << "capability " << cap << " message " << msg;
        answer.decoded = caps_test::decodeBytes(conType, record.Cap, bytes, length);
        dstest::MemoryTracker::unlock(handle);
        dstest::MemoryTracker::free(handle);
    } else {
        answer.decoded =
            caps_test::decodeBytes(static_cast<Twpp::ConType>(record.ConType), record.Cap, nullptr, 0);
    }
    return answer;
}

// A test on one of the scanner profiles in data/scanners/.
class ProfileTest : public dstest::DataSourceTest {
protected:
    void useProfile(const std::string& name) {
        const std::string path = std::string(VL_SOURCE_DIR) + "/data/scanners/" + name + ".json";
        ::setenv("VLSANE_CONFIG", dstest::configurationForThisBuild(path).c_str(), 1);
    }
    void openProfile(const std::string& name) {
        useProfile(name);
        ASSERT_EQ(app.openSource(), TWRC_SUCCESS) << "condition " << app.condition();
    }
    CapAnswer ask(std::uint16_t cap, TW_UINT16 msg) { return capCall(app, cap, msg); }
    CapAnswer send(std::uint16_t cap, TW_UINT16 msg, const AppContainer& container) {
        return capCall(app, cap, msg, &container);
    }
    std::vector<std::uint16_t> supportedCaps() {
        const CapAnswer answer = ask(CAP_SUPPORTEDCAPS, MSG_GET);
        std::vector<std::uint16_t> ids;
        for (std::uint32_t item : answer.decoded.items)
            ids.push_back(static_cast<std::uint16_t>(item));
        return ids;
    }
    std::int32_t querySupport(std::uint16_t cap) {
        const CapAnswer answer = ask(cap, MSG_QUERYSUPPORT);
        return static_cast<std::int32_t>(answer.decoded.one());
    }
};

} // namespace capsentry
