// The test data sources' own controls, exported beside DS_Entry; the tests reach them by opening the
// same .ds file the manager loaded (same file, same module state).
#pragma once

#include "twain_protocol.h"

#include <cstddef>

// One DS_Entry call as the source received it.
struct TestSourceCall {
    TW_UINT32 origin; // Id of the origin, 0 for none
    TW_UINT32 dataGroup;
    TW_UINT16 dat;
    TW_UINT16 msg;
};

// A window message number the source claims as an event of its own in MSG_PROCESSEVENT.
constexpr std::uint32_t kTestSourceOwnMessage = 0x0401;

extern "C" {
// Forgets the recorded calls and notification results; open state and entry point stay.
using TestSourceResetFn = void (*)();
using TestSourceCallCountFn = std::size_t (*)();
using TestSourceCallAtFn = TestSourceCall (*)(std::size_t index);
// The DAT_ENTRYPOINT record last received (all null before any).
using TestSourceEntryPointFn = TW_ENTRYPOINT (*)();
// Starts a thread that sends `message` to the application `count` times through the manager, or
// until the source is closed when count is negative.
using TestSourceStartNotifyingFn = void (*)(TW_UINT16 message, int count);
// Waits for the notifying threads to end; answers how many notifications the manager refused.
using TestSourceJoinNotifiersFn = int (*)();
// Makes the next opens fail with the condition TWCC_CHECKDEVICEONLINE.
using TestSourceRefuseOpenFn = void (*)(bool refuse);
}
