// DG_CONTROL / DAT_CAPABILITY: the table of handlers and query-support flags of an open instance,
// the operations that look a capability up in it, MSG_QUERYSUPPORT and MSG_RESETALL.
#include "vorlan_ds.h"

#include "twpp/containers.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::int32_t kResetFlag = TWQC_RESET;

// Capabilities whose Reset wipes data kept in the scanner (roller counter, driver log, device log):
// a reset of all capabilities does not ask for that, so MSG_RESETALL leaves them alone.
constexpr std::uint16_t kNotResetByResetAll[] = {0x9902, 0x9903, 0x9904};

bool resetByResetAll(Twpp::CapType id) {
    const auto raw = static_cast<std::uint16_t>(id);
    return std::find(std::begin(kNotResetByResetAll), std::end(kNotResetByResetAll), raw) ==
           std::end(kNotResetByResetAll);
}

// A container of a kind TWAIN does not define tells nothing of its length: none of its bytes may be
// read. Without a container the kind is not looked at (applications leave it unset for Get).
bool unreadableContainer(const Twpp::Capability& data) {
    if (!data.container()) return false;
    switch (data.conType()) {
    case Twpp::ConType::Array:
    case Twpp::ConType::Enumeration:
    case Twpp::ConType::OneValue:
    case Twpp::ConType::Range:
    case Twpp::ConType::DontCare:
        return false;
    }
    return true;
}

// An application frees nothing after a failed message: unless the message succeeds, the record is put
// back as the application sent it (also when the handler throws) and what the handler built is freed.
class RecordKeptOnFailure {
public:
    explicit RecordKeptOnFailure(Twpp::Capability& data) noexcept
        : m_data(data), m_type(data.type()), m_conType(data.conType()), m_container(data.container()) {}
    ~RecordKeptOnFailure() {
        if (m_succeeded) return;
        if (m_data.container() != m_container) {
            Twpp::Capability sent(m_type, m_conType, m_container);
            Twpp::Capability::moveAssign(m_data, sent); // frees what was built, never the application's
        }
        m_data.setType(m_type);
        m_data.setConType(m_conType);
    }
    RecordKeptOnFailure(const RecordKeptOnFailure&) = delete;
    RecordKeptOnFailure& operator=(const RecordKeptOnFailure&) = delete;

    Twpp::Result pass(Twpp::Result result) noexcept {
        m_succeeded = result.returnCode() != Twpp::ReturnCode::Failure;
        return result;
    }

private:
    Twpp::Capability& m_data;
    Twpp::CapType m_type;
    Twpp::ConType m_conType;
    TW_HANDLE m_container;
    bool m_succeeded = false;
};

} // namespace

void vorlan_ds::registerCapability(Twpp::CapType id, std::int32_t flags, CapHandler handler) {
    capFlags_[id] = flags;
    capHandlers_[id] = std::move(handler);
}

void vorlan_ds::aliasCapability(Twpp::CapType aliasId, Twpp::CapType targetId) {
    const auto flags = capFlags_.find(targetId);
    const auto handler = capHandlers_.find(targetId);
    if (flags == capFlags_.end() || handler == capHandlers_.end()) return; // the target must be registered
    const std::int32_t targetFlags = flags->second;
    CapHandler copy = handler->second;
    capFlags_[aliasId] = targetFlags;
    capHandlers_[aliasId] = std::move(copy);
}

std::int32_t vorlan_ds::capabilityFlags(Twpp::CapType id) const {
    const auto flags = capFlags_.find(id);
    return flags == capFlags_.end() ? 0 : flags->second;
}

Twpp::Result vorlan_ds::capabilityDispatch(Twpp::Msg msg, Twpp::Capability& data) {
    if (unreadableContainer(data)) return Twpp::Result::failure(Twpp::ConditionCode::BadValue);
    const auto handler = capHandlers_.find(data.type());
    if (handler == capHandlers_.end()) return Twpp::Result::failure(Twpp::ConditionCode::CapUnsupported);
    RecordKeptOnFailure record(data);
    return record.pass(handler->second(msg, data));
}

// DG_CONTROL / DAT_CAPABILITY / MSG_GET
Twpp::Result vorlan_ds::capabilityGet(const Twpp::Identity&, Twpp::Capability& data) {
    return capabilityDispatch(Twpp::Msg::Get, data);
}

// DG_CONTROL / DAT_CAPABILITY / MSG_GETCURRENT
Twpp::Result vorlan_ds::capabilityGetCurrent(const Twpp::Identity&, Twpp::Capability& data) {
    return capabilityDispatch(Twpp::Msg::GetCurrent, data);
}

// DG_CONTROL / DAT_CAPABILITY / MSG_GETDEFAULT
Twpp::Result vorlan_ds::capabilityGetDefault(const Twpp::Identity&, Twpp::Capability& data) {
    return capabilityDispatch(Twpp::Msg::GetDefault, data);
}

// DG_CONTROL / DAT_CAPABILITY / MSG_QUERYSUPPORT: answered from the flags; 0 for an unknown id.
Twpp::Result vorlan_ds::capabilityQuerySupport(const Twpp::Identity&, Twpp::Capability& data) {
    if (unreadableContainer(data)) return Twpp::Result::failure(Twpp::ConditionCode::BadValue);
    Twpp::Capability answer = Twpp::createOneValue<Twpp::Int32>(data.type(), capabilityFlags(data.type()));
    Twpp::Capability::moveAssign(data, answer);
    return Twpp::Result::success();
}

// DG_CONTROL / DAT_CAPABILITY / MSG_RESET
Twpp::Result vorlan_ds::capabilityReset(const Twpp::Identity&, Twpp::Capability& data) {
    return capabilityDispatch(Twpp::Msg::Reset, data);
}

// DG_CONTROL / DAT_CAPABILITY / MSG_RESETALL: every capability that announces Reset is reset once;
// the handlers' results are not used and the application's record is left alone.
Twpp::Result vorlan_ds::capabilityResetAll(const Twpp::Identity&, Twpp::Capability&) {
    for (const auto& [id, flags] : capFlags_) {
        if (!(flags & kResetFlag) || !resetByResetAll(id)) continue;
        const auto handler = capHandlers_.find(id);
        if (handler == capHandlers_.end()) continue;
        Twpp::Capability scratch(id, Twpp::ConType::DontCare);
        handler->second(Twpp::Msg::Reset, scratch); // its container is freed with scratch
    }
    return Twpp::Result::success();
}

// DG_CONTROL / DAT_CAPABILITY / MSG_SET
Twpp::Result vorlan_ds::capabilitySet(const Twpp::Identity&, Twpp::Capability& data) {
    return capabilityDispatch(Twpp::Msg::Set, data);
}
