// DG_CONTROL / DAT_CUSTOMDSDATA: the application's custom source data, passed to and from the
// driver unchanged.
#include "vorlan_ds.h"

#include "driver_log.h"

#include "twpp/memory.h"

#include <cstring>

// DG_CONTROL / DAT_CUSTOMDSDATA / MSG_GET
Twpp::Result vorlan_ds::customDataGet(const Twpp::Identity&, TW_CUSTOMDSDATA& data) {
    if (!scanner_) return Twpp::Result::failure(Twpp::ConditionCode::SeqError);
    std::uint32_t length = 0;
    if (scanner_->getCustomData(nullptr, &length) != vlsane::StatusCustomDataTooSmall)
        return Twpp::Result::success();
    Twpp::MemHandle block(Twpp::memAllocate(length));
    {
        Twpp::LockedData locked(block.get());
        // What the driver leaves unwritten reads as zeros, however the manager's memory comes.
        std::memset(locked.data(), 0, length);
        std::uint32_t filled = length;
        scanner_->getCustomData(locked.data(), &filled);
    }
    data.InfoLength = length;
    data.hData = block.release();
    return Twpp::Result::success();
}

// DG_CONTROL / DAT_CUSTOMDSDATA / MSG_SET
Twpp::Result vorlan_ds::customDataSet(const Twpp::Identity&, TW_CUSTOMDSDATA& data) {
    if (!scanner_) return Twpp::Result::failure(Twpp::ConditionCode::SeqError);
    // InfoLength is the length of the application's block: no manager tells it otherwise.
    Twpp::LockedData locked(data.hData);
    if (!locked.data() && data.InfoLength != 0) return Twpp::Result::failure(Twpp::ConditionCode::BadValue);
    const std::uint32_t length = data.InfoLength;
    scanner_->setCustomData(locked.data(), length);
    const auto* bytes = static_cast<const char*>(locked.data());
    const std::size_t textLength = bytes ? strnlen(bytes, length) : 0;
    vlds::logFormat(vlds::kLogInfo, L"vorlan_ds::customDataSet = %d\r\n", static_cast<int>(textLength));
    return Twpp::Result::success();
}
