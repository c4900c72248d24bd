// Handlers of capabilities whose value never changes: each is bound to its constant and answers
// with the id of the application's capability, so one handler serves any id it is registered under.
#pragma once

#include "caps/capability_host.h"

namespace caps {

CapHandler constantBoolHandler(Twpp::Bool value);
CapHandler constantBoolListHandler(Twpp::Bool value);
CapHandler constantUInt16Handler(Twpp::UInt16 value);
CapHandler constantOneValueHandler(Twpp::UInt16 value);
CapHandler constantFix32Handler(Twpp::Fix32 value);
CapHandler constantDuplexHandler(Twpp::UInt16 value);

} // namespace caps
