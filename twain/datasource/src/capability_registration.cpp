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
    explicit SourceCapabilityHost(vorlan_ds& ds)
        : m_ds(ds), m_fields{ds.xferMech,  ds.compression,     ds.jpegQuality,    ds.indicators,
                             ds.autoFeed,  ds.feederEnabled,   ds.autoScan,       ds.nonColorPixelType,
                             ds.xferCount, ds.doubleCheckMode, ds.fileXfer.format} {}

    vlsane::ScannerInterface* scanner() override { return m_ds.scanner.get(); }
    caps::SourceFields& fields() override { return m_fields; }
    void log(const std::wstring& text, int level) override { vlds::logText(level, text); }
    bool scannerOnline(bool& bound) override {
        const vlsane_is_scanner_online_fn isOnline = vlds::isScannerOnlineEntry();
        bound = isOnline != nullptr;
        return bound && isOnline(vlds::kDeviceId) != 0;
    }
    Twpp::ConditionCode conditionOfDriverStatus(std::int32_t status) override {
        return vlds::driverStatusToCondition(status);
    }
    std::vector<std::uint16_t> registeredIds() override {
        std::vector<std::uint16_t> ids;
        ids.reserve(m_ds.capHandlers.size());
        for (const auto& entry : m_ds.capHandlers)
            ids.push_back(static_cast<std::uint16_t>(entry.first));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    Twpp::Result callRegistered(std::uint16_t id, Twpp::Msg msg, Twpp::Capability& data) override {
        const auto handler = m_ds.capHandlers.find(static_cast<Twpp::CapType>(id));
        if (handler == m_ds.capHandlers.end())
            return Twpp::Result::failure(Twpp::ConditionCode::CapUnsupported);
        // A copy: the handler stays valid whatever the call does to the map.
        const CapHandler call = handler->second;
        return call(msg, data);
    }

private:
    vorlan_ds& m_ds;
    caps::SourceFields m_fields;
};

class vorlan_ds::SourceCapabilityRegistry : public caps::CapabilityRegistry {
public:
    explicit SourceCapabilityRegistry(vorlan_ds& ds) : m_ds(ds) {}

    void clear() override {
        m_ds.capHandlers.clear();
        m_ds.capFlags.clear();
    }
    void add(std::uint16_t id, std::int32_t flags, caps::CapHandler handler) override {
        m_ds.registerCapability(id, flags, std::move(handler));
    }
    void alias(std::uint16_t aliasId, std::uint16_t target) override {
        m_ds.aliasCapability(aliasId, target);
    }
    bool contains(std::uint16_t id) const override {
        return m_ds.capFlags.count(static_cast<Twpp::CapType>(id)) != 0;
    }

private:
    vorlan_ds& m_ds;
};

caps::HostPtr vorlan_ds::makeCapabilityHost(vorlan_ds& ds) {
    return std::make_shared<SourceCapabilityHost>(ds);
}

void vorlan_ds::registerStandardCaps() {
    SourceCapabilityRegistry registry(*this);
    caps::registerStandardCaps(m_capabilityHost, registry);
}
