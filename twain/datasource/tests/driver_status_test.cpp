/*
 * Checks the translation of driver status numbers into TWAIN condition codes. Each row of the
 * table becomes a test of its own that passes one status to the function and compares the result,
 * with no driver or source involved.
 */
#include "driver_status.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using Twpp::ConditionCode;

struct StatusCase {
    int status;
    ConditionCode condition;
};

std::ostream& operator<<(std::ostream& out, const StatusCase& c) {
    return out << c.status;
}

class DriverStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(DriverStatusTest, MapsToItsConditionCode) {
    EXPECT_EQ(vlds::driverStatusToCondition(GetParam().status), GetParam().condition);
}

// The statuses come from three number ranges, and different ranges can share a condition: 4 and
// 0x100 both give BadValue, 6 and 0xDE0A both give PaperJam. The last three rows, 2, 0x101 and -1,
// expect Bummer, TWAIN's general failure.
INSTANTIATE_TEST_SUITE_P(
    Statuses, DriverStatusTest,
    ::testing::Values(
        StatusCase{0, ConditionCode::Success}, StatusCase{1, ConditionCode::BadProtocol},
        StatusCase{0xDE01, ConditionCode::BadProtocol}, StatusCase{4, ConditionCode::BadValue},
        StatusCase{0x100, ConditionCode::BadValue}, StatusCase{6, ConditionCode::PaperJam},
        StatusCase{0xDE0A, ConditionCode::PaperJam}, StatusCase{7, ConditionCode::NoMedia},
        StatusCase{0xDE07, ConditionCode::NoMedia}, StatusCase{9, ConditionCode::OperationError},
        StatusCase{0x10D, ConditionCode::OperationError}, StatusCase{10, ConditionCode::LowMemory},
        StatusCase{0x102, ConditionCode::LowMemory}, StatusCase{11, ConditionCode::Denied},
        StatusCase{0x103, ConditionCode::Denied}, StatusCase{0x10C, ConditionCode::BadCap},
        StatusCase{0x10F, ConditionCode::FileNotFound}, StatusCase{0x111, ConditionCode::FileWriteError},
        StatusCase{0x113, ConditionCode::MaxConnections},
        StatusCase{0xDE00, ConditionCode::CheckDeviceOnline},
        StatusCase{0xDE09, ConditionCode::PaperDoubleFeed}, StatusCase{0xDE0E, ConditionCode::DamagedCorner},
        StatusCase{2, ConditionCode::Bummer}, StatusCase{0x101, ConditionCode::Bummer},
        StatusCase{-1, ConditionCode::Bummer}),
    [](const ::testing::TestParamInfo<StatusCase>& info) {
        const int status = info.param.status;
        // A minus sign is not allowed in a test name, so a negative status gets a fixed word; a
        // second negative row would therefore clash. Other names use the decimal value: 0x100
        // becomes Status256.
        return status < 0 ? std::string("Negative") : "Status" + std::to_string(status);
    });

} // namespace
