/*
 * Translates a driver status into a TWAIN condition code through one switch that keeps no state.
 * Several statuses share a condition, as 6 and 0xDE0A both give PaperJam, so the status cannot be
 * recovered from the answer.
 */
#include "driver_status.h"

namespace vlds {

// Statuses 1 to 11 are the classic scanner-driver statuses, the others the driver's own.
Twpp::ConditionCode driverStatusToCondition(int status) noexcept {
    using Twpp::ConditionCode;
    switch (status) {
    case 0:
        return ConditionCode::Success;
    case 1:
    case 0xDE01:
        return ConditionCode::BadProtocol;
    case 4:
    case 0x100:
        return ConditionCode::BadValue;
    case 6:
    case 0xDE0A:
        return ConditionCode::PaperJam;
    case 7:
    case 0xDE07:
        return ConditionCode::NoMedia;
    case 9:
    case 0x10D:
        return ConditionCode::OperationError;
    case 10:
    case 0x102:
        return ConditionCode::LowMemory;
    case 11:
    case 0x103:
        return ConditionCode::Denied;
    case 0x10C:
        return ConditionCode::BadCap;
    case 0x10F:
        return ConditionCode::FileNotFound;
    case 0x111:
        return ConditionCode::FileWriteError;
    case 0x113:
        return ConditionCode::MaxConnections;
    case 0xDE00:
        return ConditionCode::CheckDeviceOnline;
    case 0xDE09:
        return ConditionCode::PaperDoubleFeed;
    case 0xDE0E:
        return ConditionCode::DamagedCorner;
    // Statuses without a case, such as 2 or -1, end as the general failure; a new driver status
    // needs its own case to be told apart.
    default:
        return ConditionCode::Bummer;
    }
}

} // namespace vlds
