// The capabilities every open instance registers (refilled at each MSG_OPENDS).
#include "vorlan_ds.h"

#include "twpp/containers.h"

#include <vector>

namespace {

constexpr std::int32_t kNegotiable = TWQC_GET | TWQC_SET | TWQC_GETDEFAULT | TWQC_GETCURRENT | TWQC_RESET;

// A UInt16 capability kept in a field of the instance, with a fixed list of allowed values.
CapHandler uint16ListHandler(vorlan_ds& ds, Twpp::CapType id, std::uint16_t& field,
                             std::vector<Twpp::UInt16> items, std::uint16_t defaultValue) {
    return [&ds, id, &field, items, defaultValue](Twpp::Msg msg, Twpp::Capability& data) -> Twpp::Result {
        ds.logCapabilityOperation(id, msg);
        const auto indexOf = [&items](std::uint16_t value) {
            for (std::size_t i = 0; i < items.size(); ++i)
                if (items[i] == value) return static_cast<std::uint32_t>(i);
            return std::uint32_t(0);
        };
        Twpp::Capability answer;
        switch (msg) {
        case Twpp::Msg::Get:
            answer = Twpp::createEnumerationFromList<Twpp::UInt16>(id, items, indexOf(field),
                                                                   indexOf(defaultValue));
            break;
        case Twpp::Msg::GetCurrent:
            answer = Twpp::createOneValue<Twpp::UInt16>(id, field);
            break;
        case Twpp::Msg::GetDefault:
            answer = Twpp::createOneValue<Twpp::UInt16>(id, defaultValue);
            break;
        case Twpp::Msg::Reset:
            field = defaultValue;
            answer = Twpp::createOneValue<Twpp::UInt16>(id, defaultValue);
            break;
        case Twpp::Msg::Set: {
            const Twpp::UInt16 value = Twpp::readUInt16Value(data);
            for (Twpp::UInt16 item : items) {
                if (item != value) continue;
                field = value;
                if (id == Twpp::CapType::ICompression && ds.scanner) ds.scanner->setCompression(value, 0);
                return Twpp::Result::success();
            }
            return Twpp::Result::failure(Twpp::ConditionCode::BadValue);
        }
        default:
            return Twpp::Result::failure(Twpp::ConditionCode::CapBadOperation);
        }
        Twpp::Capability::moveAssign(data, answer);
        return Twpp::Result::success();
    };
}

} // namespace

void vorlan_ds::registerStandardCaps() {
    capHandlers.clear();
    capFlags.clear();
    registerCapability(Twpp::CapType::ICompression, kNegotiable,
                       uint16ListHandler(*this, Twpp::CapType::ICompression, compression, {0, 5}, 0));
    registerCapability(Twpp::CapType::IXferMech, kNegotiable,
                       uint16ListHandler(*this, Twpp::CapType::IXferMech, xferMech, {0, 1, 2}, 0));
}
