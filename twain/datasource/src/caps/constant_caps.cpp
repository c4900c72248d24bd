/*
 * Answers capabilities from a value fixed when the handler is made. A factory returns a lambda
 * that holds its own copy of the value and passes each message to answerConstant. The factories
 * differ in the shape of Get and in whether Set and Reset are negotiable. Nothing is stored, so a
 * Set that succeeds changes nothing.
 */
#include "caps/constant_caps.h"

#include "caps/capability_support.h"

namespace caps {
namespace {

// How a constant handler answers Get, and whether Set and Reset compare with the constant.
enum class GetShape { OneValue, Enumeration };

template <class T>
Result answerConstant(Msg msg, Capability& data, T value, GetShape getShape, bool negotiable) {
    const Twpp::CapType cap = data.type();
    switch (msg) {
    case Msg::Get:
        // The constant is the one item of the list, so the current and the default index are both
        // 0.
        if (getShape == GetShape::Enumeration)
            return answer(data, Twpp::createEnumerationFromList<T>(cap, {value}, 0, 0));
        return answer(data, Twpp::createOneValue<T>(cap, value));
    case Msg::GetCurrent:
    case Msg::GetDefault:
        return answer(data, Twpp::createOneValue<T>(cap, value));
    case Msg::Set:
        // Keeps the UInt16 comparison out of the Bool and Fix32 instances, which go on to the
        // refusal below. With the constant 2, a negotiable Set of 2 succeeds and 3 is a bad value.
        if constexpr (std::is_same_v<T, Twpp::UInt16>) {
            if (negotiable) return Twpp::readUInt16ConstantValue(data) == value ? success() : badValue();
        }
        return badOperation();
    case Msg::Reset:
        if (negotiable) return answerKeepingAppContainer(data, Twpp::createOneValue<T>(cap, value));
        return badOperation();
    default:
        return badOperation();
    }
}

} // namespace

CapHandler constantBoolHandler(Twpp::Bool value) {
    return [value](Msg msg, Capability& data) {
        return answerConstant(msg, data, value, GetShape::OneValue, false);
    };
}
CapHandler constantBoolListHandler(Twpp::Bool value) {
    return [value](Msg msg, Capability& data) {
        return answerConstant(msg, data, value, GetShape::Enumeration, false);
    };
}
CapHandler constantUInt16Handler(Twpp::UInt16 value) {
    return [value](Msg msg, Capability& data) {
        return answerConstant(msg, data, value, GetShape::Enumeration, true);
    };
}
CapHandler constantOneValueHandler(Twpp::UInt16 value) {
    return [value](Msg msg, Capability& data) {
        return answerConstant(msg, data, value, GetShape::OneValue, true);
    };
}
CapHandler constantFix32Handler(Twpp::Fix32 value) {
    return [value](Msg msg, Capability& data) {
        return answerConstant(msg, data, value, GetShape::Enumeration, false);
    };
}
// Not negotiable, unlike the other UInt16 handlers: even a Set of the same value is refused.
CapHandler constantDuplexHandler(Twpp::UInt16 value) {
    return [value](Msg msg, Capability& data) {
        return answerConstant(msg, data, value, GetShape::OneValue, false);
    };
}

} // namespace caps
