// A source host over a scripted scanner with every capability registered, and calls by id.
#pragma once

#include "container_reader.h"
#include "scripted_scanner.h"
#include "table_memory.h"
#include "twpp/memory.h"

#include <gtest/gtest.h>

#include <memory>

namespace caps_test {

class CapsFixture : public ::testing::Test {
protected:
    // The handlers allocate and read through manager memory of opaque handles (table_memory.h).
    CapsFixture() {
        twtest::processTable().reset();
        Twpp::setDsmMemory(Twpp::DsmMemoryEntries{&twtest::processTableAllocate, &twtest::processTableFree,
                                                  &twtest::processTableLock, &twtest::processTableUnlock});
    }
    ~CapsFixture() override {
        Twpp::setDsmMemory(Twpp::defaultDsmMemory());
        const twtest::TableMemory& table = twtest::processTable();
        EXPECT_TRUE(table.errors().empty()) << ::testing::PrintToString(table.errors());
        EXPECT_TRUE(table.leftOver().empty()) << ::testing::PrintToString(table.leftOver());
    }

    // Registers the table once the test has scripted the scanner.
    void registerAll() {
        host = std::make_shared<TestHost>(&scanner);
        host->doubleCheckMode = doubleCheckMode;
        caps::registerStandardCaps(host, host->registry);
    }
    // The handlers hold the host, which holds their registry: the cycle is broken here, or the
    // host and every handler outlive the test.
    void TearDown() override {
        if (host) host->registry.clear();
    }

    Twpp::Result call(std::uint16_t id, Twpp::Msg msg, Twpp::Capability& data) {
        const auto it = host->registry.entries.find(id);
        if (it == host->registry.entries.end())
            return Twpp::Result::failure(Twpp::ConditionCode::CapUnsupported);
        return it->second.handler(msg, data);
    }
    // A message without a container (as applications send Get).
    Decoded ask(std::uint16_t id, Twpp::Msg msg, Twpp::Result* result = nullptr) {
        Twpp::Capability data(id, Twpp::ConType::DontCare);
        const Twpp::Result r = call(id, msg, data);
        if (result) *result = r;
        return decode(data);
    }
    std::uint32_t current(std::uint16_t id) { return ask(id, Twpp::Msg::GetCurrent).one(); }
    template <class T>
    Twpp::Result set(std::uint16_t id, T value) {
        Twpp::Capability data = oneValue(id, value);
        return call(id, Twpp::Msg::Set, data);
    }

    ScriptedScanner scanner;
    std::shared_ptr<TestHost> host;
    std::int32_t doubleCheckMode = 1;
};

inline const Twpp::Result kSuccess = Twpp::Result::success();
inline Twpp::Result failed(Twpp::ConditionCode condition) {
    return Twpp::Result::failure(condition);
}

} // namespace caps_test

namespace Twpp {
inline void PrintTo(const Result& result, std::ostream* os) {
    *os << "{condition " << static_cast<int>(result.condition()) << ", rc "
        << static_cast<int>(result.returnCode()) << "}";
}
} // namespace Twpp
