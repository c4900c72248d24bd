// Controls of the scriptable data source of the client tests. The tests reach them by loading the same
// .ds file the manager loads (one file, one module state), before the manager lists it.
#pragma once

#include "twain_protocol.h"

#include <cstddef>
#include <cstdint>

// What the source is and does; set before the manager lists it, changeable between calls.
struct FakeSourceSetup {
    char productName[sizeof(TW_STR32)] = "VORLASCAN T700 TWAIN";
    TW_UINT16 majorVersion = 4;
    int pagesPerBatch = 3;                // pages a scan without a count limit gives
    TW_UINT16 refuseOpen = 0;             // condition code of a refused MSG_OPENDS, 0 to accept
    TW_UINT16 refuseEnable = 0;           // ... of MSG_ENABLEDS
    TW_UINT16 refuseSettings = 0;         // ... of MSG_ENABLEDSUIONLY
    TW_UINT16 refuseCountSet = 0;         // ... of MSG_SET on CAP_XFERCOUNT
    TW_UINT16 countItemType = TWTY_INT16; // item type of the CAP_XFERCOUNT answer
    std::int32_t transferCount = -1;      // CAP_XFERCOUNT
    std::int32_t pageWidth = 24;
    std::int32_t pageHeight = 8;
    int bitsPerPixel = 24; // 24, or 8 with `paletteEntries` grey entries
    int paletteEntries = 256;
    bool unknownCount = false; // MSG_ENDXFER reports 0xFFFF while pages remain
    int brokenPage = 0;        // number of a page whose DIB cannot be decoded, 0 for none
    int failedInfoPage = 0;    // number of a page whose DAT_IMAGEINFO fails (the page is dropped), 0 for none
    TW_UINT16 endCondition = 0; // condition of the MSG_ENDXFER that ends a batch (success all the same)
    char loginUser[sizeof(TW_STR32)] = "admin";
    char loginPassword[sizeof(TW_STR32)] = "secret";
};

// One request to DS_Entry as the source received it, with the container it carried.
struct FakeSourceRequest {
    TW_UINT32 dataGroup;
    TW_UINT16 dat;
    TW_UINT16 msg;
    TW_UINT16 cap;                // for DAT_CAPABILITY
    TW_UINT16 conType;            // for DAT_CAPABILITY
    std::uint64_t containerSize;  // size of the block handed in, 0 for none
    unsigned char container[300]; // its first bytes
    bool whileOpen;               // the source was open when the request came
    bool onOpeningThread;         // it came on the thread that opened the source
};

extern "C" {
using FakeSourceConfigureFn = void (*)(const FakeSourceSetup* setup);
using FakeSourceSetIntegerFn = void (*)(TW_UINT16 cap, TW_UINT16 itemType, std::int32_t value);
// A text answer; `length` bytes are copied into the 256-byte item (no terminator when it is 256).
using FakeSourceSetTextFn = void (*)(TW_UINT16 cap, const char* text, std::size_t length);
using FakeSourceRequestCountFn = std::size_t (*)();
using FakeSourceRequestAtFn = FakeSourceRequest (*)(std::size_t index);
using FakeSourceCurrentCountFn = std::int32_t (*)();
// Sends a notification to the application from a thread of the source's own.
using FakeSourceNotifyFn = void (*)(TW_UINT16 message);
using FakeSourceJoinNotifierFn = void (*)();
}
