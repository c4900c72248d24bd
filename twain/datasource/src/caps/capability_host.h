// What the capability handlers need of their source instance: the open scanner object, the
// instance's settings fields, the driver's log and online exports, the status map and the
// capability table they are registered in. The source implements it over its own fields; tests
// implement it over a fake scanner.
#pragma once

#include "sane_driver.h"
#include "twpp/memory.h"
#include "twpp/types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace caps {

using CapHandler = std::function<Twpp::Result(Twpp::Msg, Twpp::Capability&)>;

// The settings of one source instance that capabilities read and write (names as the source has them).
struct SourceFields {
    std::uint16_t& xferMech;
    std::uint16_t& compression;
    std::int32_t& jpegQuality;
    std::atomic<bool>& indicators; // also read on the driver's thread
    bool& autoFeed;
    bool& feederEnabled;
    std::uint16_t& autoScan;
    std::uint32_t& nonColorPixelType;
    std::int32_t& xferCount;
    std::int32_t& doubleCheckMode;
    std::uint16_t& fileFormat; // fileXfer.Format
};

class CapabilityHost {
public:
    virtual ~CapabilityHost() = default;

    // The open scanner object; null when the instance holds none.
    virtual vlsane::ScannerInterface* scanner() = 0;
    virtual SourceFields& fields() = 0;
    // Hands a text to the driver's log; does nothing while the export is not bound.
    virtual void log(const std::wstring& text, int level) = 0;
    // Asks the driver's is_scanner_online export; false in `bound` when it is not bound.
    virtual bool scannerOnline(bool& bound) = 0;
    virtual Twpp::ConditionCode conditionOfDriverStatus(std::int32_t status) = 0;
    // Capability ids of the table, in ascending order.
    virtual std::vector<std::uint16_t> registeredIds() = 0;
    // Runs the handler registered under `id`; {CapUnsupported, Failure} when there is none.
    virtual Twpp::Result callRegistered(std::uint16_t id, Twpp::Msg msg, Twpp::Capability& data) = 0;
};

// The capability table that registration fills.
class CapabilityRegistry {
public:
    virtual ~CapabilityRegistry() = default;
    virtual void clear() = 0;
    virtual void add(std::uint16_t id, std::int32_t flags, CapHandler handler) = 0;
    // Gives aliasId the flags and a copy of the handler of target, which must be registered.
    virtual void alias(std::uint16_t aliasId, std::uint16_t target) = 0;
    virtual bool contains(std::uint16_t id) const = 0;
};

using HostPtr = std::shared_ptr<CapabilityHost>;

// Fills the table anew: the standard capabilities with their conditions, the driver options
// 0x8801-0x8848, the fixed custom capabilities and the aliases. Sets `indicators` from the driver.
void registerStandardCaps(const HostPtr& host, CapabilityRegistry& registry);

} // namespace caps
