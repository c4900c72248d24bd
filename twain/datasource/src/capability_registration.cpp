// The capabilities every open instance registers (refilled at each MSG_OPENDS): the table and the
// handlers live under caps/; this binds them to the instance's fields, the driver binding and the
// instance's capability maps, through the instance's CapabilityHost and a registry over its maps.
#include "vorlan_ds.h"

#include "build_variant.h"
#include "caps/capability_host.h"
#include "driver_binding.h"
#include "driver_log.h"
#include "driver_status.h"

#include <algorithm>

class vorlan_ds::SourceCapabilityHost : public caps::CapabilityHost {
public:
    // Binds references to the instance's own members, so a handler that writes a field changes the
    // source directly. The list is positional and must follow the order of SourceFields: swapping
    // two of the same type, such as autoFeed_ and feederEnabled_, would still compile.
    explicit SourceCapabilityHost(vorlan_ds& ds)
        : ds_(ds), fields_{ds.xferMech_,  ds.compression_,     ds.jpegQuality_,    ds.indicators_,
                           ds.autoFeed_,  ds.feederEnabled_,   ds.autoScan_,       ds.nonColorPixelType_,
                           ds.xferCount_, ds.doubleCheckMode_, ds.fileXfer_.format} {}

    // Ownership stays with scanner_; the pointer is fetched anew at each call and should not be
    // kept.
    vlsane::ScannerInterface* scanner() override { return ds_.scanner_.get(); }
    caps::SourceFields& fields() override { return fields_; }
    void log(const std::wstring& text, int level) override { vlds::logText(level, text); }
    bool scannerOnline(bool& bound) override {
        const vlsane_is_scanner_online_fn isOnline = vlds::isScannerOnlineEntry();
        bound = isOnline != nullptr;
        // Without the export the answer is false and nothing is called; `bound` lets the caller
        // tell that from an offline scanner.
        return bound && isOnline(vlds::kDeviceId) != 0;
    }
    Twpp::ConditionCode conditionOfDriverStatus(std::int32_t status) override {
        return vlds::driverStatusToCondition(status);
    }
    std::vector<std::uint16_t> registeredIds() override {
        std::vector<std::uint16_t> ids;
        ids.reserve(ds_.capHandlers_.size());
        for (const auto& entry : ds_.capHandlers_)
            ids.push_back(static_cast<std::uint16_t>(entry.first));
        // Sorted as unsigned 16-bit values, so the promised ascending order does not depend on the
        // map type.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    Twpp::Result callRegistered(std::uint16_t id, Twpp::Msg msg, Twpp::Capability& data) override {
        // Uses find, since operator[] would insert an empty handler for an unknown id.
        const auto handler = ds_.capHandlers_.find(static_cast<Twpp::CapType>(id));
        if (handler == ds_.capHandlers_.end())
            return Twpp::Result::failure(Twpp::ConditionCode::CapUnsupported);
        // A copy: the handler stays valid whatever the call does to the map.
        const CapHandler call = handler->second;
        return call(msg, data);
    }

private:
    vorlan_ds& ds_;
    caps::SourceFields fields_;
};

class vorlan_ds::SourceCapabilityRegistry : public caps::CapabilityRegistry {
public:
    explicit SourceCapabilityRegistry(vorlan_ds& ds) : ds_(ds) {}

    void clear() override {
        // Both maps are emptied together: contains() looks only at the flags, while
        // callRegistered() looks only at the handlers.
        ds_.capHandlers_.clear();
        ds_.capFlags_.clear();
    }
    void add(std::uint16_t id, std::int32_t flags, caps::CapHandler handler) override {
        ds_.registerCapability(id, flags, std::move(handler));
    }
    void alias(std::uint16_t aliasId, std::uint16_t target) override { ds_.aliasCapability(aliasId, target); }
    bool contains(std::uint16_t id) const override {
        return ds_.capFlags_.count(static_cast<Twpp::CapType>(id)) != 0;
    }

private:
    vorlan_ds& ds_;
};

// The host keeps a plain reference to ds, so it must not be used after the instance is gone, even
// though it is shared.
caps::HostPtr vorlan_ds::makeCapabilityHost(vorlan_ds& ds) {
    return std::make_shared<SourceCapabilityHost>(ds);
}

void vorlan_ds::registerStandardCaps() {
    // The registry lives only for this call and holds no table of its own; what it adds stays in
    // the instance's maps.
    SourceCapabilityRegistry registry(*this);
    caps::registerStandardCaps(capabilityHost_, registry);
}
