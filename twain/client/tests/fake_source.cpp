// A scriptable data source for the client tests: pages whose pixels carry their number, refusals
// with chosen condition codes, notifications from a thread of its own, and the maker's custom
// capabilities answered from a table the test fills. Records every request it receives.
#include "fake_source.h"

#include "globalmem.h"

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Plays a TWAIN data source from one shared state behind one mutex. DS_Entry takes the lock and
// passes the request to entry, which records it and hands it to the handler for its data type; the
// handlers leave a condition code for a later DAT_STATUS. A session runs from MSG_OPENDS through
// MSG_ENABLEDS, which sets the pending pages, to alternating image transfers and MSG_ENDXFER.
// DAT_ENTRYPOINT must arrive earlier, since containers and pages come from the manager's
// allocator. Notifications leave only after the lock is released. The FakeSource_ functions script
// the state and read it back.
#define FAKE_SOURCE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// itemType decides which member counts: text for TWTY_STR255, integer for every other type.
struct CapValue {
    TW_UINT16 itemType;
    std::int32_t integer;
    std::string text; // up to 256 bytes, for TWTY_STR255
};

// Everything here is guarded by mutex. The helpers below expect DS_Entry to hold it already and
// must not lock it again, since it is not recursive; notify is the exception and takes it itself.
struct SourceState {
    std::mutex mutex;
    // Not only input: a successful MSG_SET of CAP_XFERCOUNT writes the new count and its type back
    // into it.
    FakeSourceSetup setup;
    std::map<TW_UINT16, CapValue> values;
    std::vector<FakeSourceRequest> requests;
    TW_ENTRYPOINT entryPoint{};
    TW_IDENTITY self{};
    TW_IDENTITY application{};
    // Until the first open this is the id of no thread, so earlier requests are recorded as not
    // being on the opening thread.
    std::thread::id openingThread;
    bool open = false;
    bool enabled = false;
    // Pages left in the enabled session. MSG_ENDXFER takes one off, not the image transfer itself.
    int pending = 0;
    // Goes on counting across sessions; enabling, closing or configuring does not set it back to
    // 1.
    int nextPage = 1;
    TW_UINT16 condition = TWCC_SUCCESS;
    // These threads must be joined through FakeSource_JoinNotifier, because destroying a joinable
    // std::thread terminates the process.
    std::vector<std::thread> notifiers;
};

SourceState& state() {
    static SourceState instance;
    return instance;
}

// A TWAIN return code only says that something failed; the reason is kept here until the
// application asks with DAT_STATUS. Returning the code lets handlers write return fail(...).
TW_UINT16 fail(TW_UINT16 condition) {
    state().condition = condition;
    return TWRC_FAILURE;
}

TW_UINT16 succeed() {
    state().condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

// Called before the request is handled, so whileOpen shows the state on arrival: false for the
// MSG_OPENDS that opens a closed source, true for the MSG_CLOSEDS that ends it.
void record(TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    SourceState& s = state();
    FakeSourceRequest request{};
    request.dataGroup = dataGroup;
    request.dat = dat;
    request.msg = msg;
    request.whileOpen = s.open;
    request.onOpeningThread = std::this_thread::get_id() == s.openingThread;
    if (dat == DAT_CAPABILITY && data) {
        const auto* capability = static_cast<const TW_CAPABILITY*>(data);
        request.cap = capability->Cap;
        request.conType = capability->ConType;
        request.containerSize = vl::gmem::size(capability->hContainer);
        // The bytes are copied because the application may free the container after the call. A
        // larger container is cut to the record's array, while containerSize keeps the full size.
        if (const void* bytes = vl::gmem::lock(capability->hContainer)) {
            std::memcpy(request.container, bytes,
                        std::min<std::uint64_t>(request.containerSize, sizeof(request.container)));
            vl::gmem::unlock(capability->hContainer);
        }
    }
    s.requests.push_back(request);
}

void fillIdentity(TW_IDENTITY& identity) {
    // The Id the caller passed in survives the reset; all other fields start from zero.
    const TW_UINT32 id = identity.Id;
    identity = TW_IDENTITY{};
    identity.Id = id;
    identity.Version.MajorNum = state().setup.majorVersion;
    identity.ProtocolMajor = 2;
    // DF_DS2 marks a TWAIN 2 source, to which the manager passes its entry points, including the
    // memory functions used here.
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
    std::strncpy(identity.Manufacturer, "Test Maker", sizeof(identity.Manufacturer) - 1);
    // The whole field is copied rather than a string, so that a test can supply a name without a
    // terminator.
    std::memcpy(identity.ProductName, state().setup.productName, sizeof(identity.ProductName));
}

// Sends a notification to the application through the manager, without holding the state lock.
void notify(TW_UINT16 message) {
    TW_IDENTITY self, application;
    DSMENTRYPROC dsm;
    {
        // Only the copies are made under the lock. The manager may call the application, and that
        // may call DS_Entry on this same thread, which would deadlock on a held mutex.
        std::lock_guard<std::mutex> lock(state().mutex);
        self = state().self;
        application = state().application;
        dsm = state().entryPoint.DSM_Entry;
    }
    if (dsm) dsm(&self, &application, DG_CONTROL, DAT_NULL, message, nullptr);
}

// Uses the manager's allocator so that the application can free the block through the manager as
// well. The entry point must have been set before.
TW_HANDLE allocate(std::size_t size) {
    return state().entryPoint.DSM_MemAllocate(static_cast<TW_UINT32>(size));
}

// A packed DIB whose every pixel byte is the page number; null for a page meant to be broken.
TW_HANDLE makePage(int number) {
    const FakeSourceSetup& setup = state().setup;
    const bool grey = setup.bitsPerPixel == 8;
    const std::uint32_t paletteSize = grey ? 4u * setup.paletteEntries : 0u;
    // DIB rows are padded to four bytes. A row of 10 pixels at 24 bits has 240 bits, (240 + 31) /
    // 32 is 8, and 8 * 4 gives 32 bytes for 30 bytes of colour.
    const std::uint32_t stride = ((setup.pageWidth * setup.bitsPerPixel + 31) / 32) * 4;
    const std::uint32_t imageSize = stride * setup.pageHeight;
    const std::size_t total = 40 + paletteSize + imageSize;
    TW_HANDLE handle = allocate(total);
    if (!handle) return nullptr;
    auto* bytes = static_cast<unsigned char*>(state().entryPoint.DSM_MemLock(handle));
    auto put32 = [&](std::size_t at, std::uint32_t value) { std::memcpy(bytes + at, &value, 4); };
    auto put16 = [&](std::size_t at, std::uint16_t value) { std::memcpy(bytes + at, &value, 2); };
    put32(0, number == setup.brokenPage ? 12345 : 40); // biSize; a broken page has a bogus header
    put32(4, static_cast<std::uint32_t>(setup.pageWidth));
    put32(8, static_cast<std::uint32_t>(setup.pageHeight)); // bottom-up
    put16(12, 1);
    put16(14, static_cast<std::uint16_t>(setup.bitsPerPixel));
    put32(16, 0);
    put32(20, imageSize);
    put32(24, 11811); // 300 dpi
    put32(28, 11811);
    put32(32, grey ? static_cast<std::uint32_t>(setup.paletteEntries) : 0);
    put32(36, 0);
    // Entry n is the grey level n, so a pixel byte holding the page number also shows as that
    // level, as long as the palette has that many entries.
    for (int entry = 0; grey && entry < setup.paletteEntries; ++entry) {
        const auto level = static_cast<unsigned char>(entry);
        unsigned char quad[4] = {level, level, level, 0};
        std::memcpy(bytes + 40 + 4 * entry, quad, 4);
    }
    // The row padding is filled too. Only the low byte of the number fits, so page 257 looks like
    // page 1.
    std::memset(bytes + 40 + paletteSize, number & 0xFF, imageSize);
    state().entryPoint.DSM_MemUnlock(handle);
    return handle;
}

// The item type takes the first two bytes and the value follows at offset 2. A text gets a block
// of 2 + 256 bytes, and one of full length leaves no room for a terminator.
TW_HANDLE makeOneValue(const CapValue& value) {
    const bool text = value.itemType == TWTY_STR255;
    TW_HANDLE handle = allocate(text ? 2 + 256 : sizeof(TW_ONEVALUE));
    auto* bytes = static_cast<unsigned char*>(state().entryPoint.DSM_MemLock(handle));
    std::memcpy(bytes, &value.itemType, 2);
    if (text)
        std::memcpy(bytes + 2, value.text.data(), std::min<std::size_t>(value.text.size(), 256));
    else
        std::memcpy(bytes + 2, &value.integer, 4);
    state().entryPoint.DSM_MemUnlock(handle);
    return handle;
}

std::string containerText(TW_HANDLE container) {
    const auto* bytes = static_cast<const char*>(vl::gmem::lock(container));
    if (!bytes) return {};
    // The text begins behind the item type and ends at the first zero byte or at the end of the
    // block, so a text without a terminator is not read past its memory.
    std::string text(bytes + 2, strnlen(bytes + 2, vl::gmem::size(container) - 2));
    vl::gmem::unlock(container);
    return text;
}

// The user name and password of a login container.
std::pair<std::string, std::string> loginPair(TW_HANDLE container) {
    const auto* bytes = static_cast<const char*>(vl::gmem::lock(container));
    if (!bytes || vl::gmem::size(container) < 74) return {};
    // Two fields of 34 bytes each, at 6 to 39 and at 40 to 73, which is why at least 74 bytes are
    // required. A completely filled field is read without a terminator.
    std::pair<std::string, std::string> pair{std::string(bytes + 6, strnlen(bytes + 6, 34)),
                                             std::string(bytes + 40, strnlen(bytes + 40, 34))};
    vl::gmem::unlock(container);
    return pair;
}

// The built-in capabilities are tested before the table, so a value the test sets for one of them
// does not replace the built-in answer to the same request.
TW_UINT16 capability(TW_UINT16 msg, TW_CAPABILITY* capability) {
    SourceState& s = state();
    if (!capability) return fail(TWCC_BADVALUE);
    if (capability->Cap == CAP_XFERCOUNT && msg == MSG_GETCURRENT) {
        capability->hContainer = makeOneValue({s.setup.countItemType, s.setup.transferCount, {}});
        return succeed();
    }
    if (capability->Cap == CAP_XFERCOUNT && msg == MSG_SET) {
        // The setup field is switch and answer in one: zero accepts the count, anything else is
        // the condition code of the refusal.
        if (s.setup.refuseCountSet) return fail(s.setup.refuseCountSet);
        std::int16_t value = 0;
        const auto* bytes = static_cast<const unsigned char*>(vl::gmem::lock(capability->hContainer));
        if (!bytes || vl::gmem::size(capability->hContainer) < sizeof(TW_ONEVALUE))
            return fail(TWCC_BADVALUE);
        // Only the low 16 bits count and they are read as signed, so 0xFFFF becomes -1, which
        // userInterface takes as no limit. The reported type becomes TWTY_INT16 whatever the setup
        // said before.
        std::memcpy(&value, bytes + 2, 2);
        vl::gmem::unlock(capability->hContainer);
        s.setup.countItemType = TWTY_INT16;
        s.setup.transferCount = value;
        return succeed();
    }
    if (capability->Cap == 0x9900 || capability->Cap == 0x9901) {
        const auto pair = loginPair(capability->hContainer);
        // 0x9901 succeeds whatever the pair is; only 0x9900 compares it with the setup. The
        // message is not looked at for either.
        if (capability->Cap == 0x9901) return succeed();
        return pair.first == s.setup.loginUser && pair.second == s.setup.loginPassword ? succeed()
                                                                                       : fail(TWCC_DENIED);
    }
    if ((capability->Cap == 0x9903 || capability->Cap == 0x9904) && msg == MSG_GETCURRENT) {
        // The container works in the reverse direction here: although the request is
        // MSG_GETCURRENT, the caller supplies a file name in it and the answer is written to that
        // file.
        std::ofstream log(containerText(capability->hContainer), std::ios::binary);
        if (!log) return fail(TWCC_OPERATIONERROR);
        log << (capability->Cap == 0x9903 ? "driver log\r\n" : "device log\r\n");
        return succeed();
    }
    if (msg == MSG_RESET &&
        (capability->Cap == 0x9902 || capability->Cap == 0x9903 || capability->Cap == 0x9904))
        return succeed();
    // Table values can only be read with MSG_GETCURRENT. Any other message, or a capability
    // without an entry, answers TWCC_CAPUNSUPPORTED.
    auto found = s.values.find(capability->Cap);
    if (msg != MSG_GETCURRENT || found == s.values.end()) return fail(TWCC_CAPUNSUPPORTED);
    capability->hContainer = makeOneValue(found->second);
    return succeed();
}

// Sets announce instead of notifying directly, because the lock is held here; DS_Entry sends the
// notification once it is free.
TW_UINT16 userInterface(TW_UINT16 msg, bool& announce) {
    SourceState& s = state();
    if (msg == MSG_DISABLEDS) {
        s.enabled = false;
        s.pending = 0;
        return succeed();
    }
    if (msg == MSG_ENABLEDSUIONLY) return s.setup.refuseSettings ? fail(s.setup.refuseSettings) : succeed();
    if (msg != MSG_ENABLEDS) return fail(TWCC_BADPROTOCOL);
    if (s.setup.refuseEnable) return fail(s.setup.refuseEnable);
    const int limit = s.setup.transferCount;
    // A negative limit means the whole batch. With 3 pages per batch, a limit of -1 gives 3, a
    // limit of 2 gives 2 and a limit of 5 gives 3.
    s.pending = limit < 0 ? s.setup.pagesPerBatch : std::min(limit, s.setup.pagesPerBatch);
    s.enabled = true;
    announce = true;
    return succeed();
}

TW_UINT16 pendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending) {
    SourceState& s = state();
    if (!pending || !s.enabled) return fail(TWCC_SEQERROR);
    if (msg == MSG_RESET) {
        s.pending = 0;
    } else if (msg != MSG_GET) {
        if (msg != MSG_ENDXFER || s.pending <= 0) return fail(TWCC_SEQERROR);
        --s.pending;
    }
    // An unknown count is reported as 0xFFFF only while pages remain. Two such pages answer 0xFFFF
    // after the first MSG_ENDXFER and 0 after the second, so the application still sees the end.
    pending->Count =
        s.setup.unknownCount && s.pending > 0 ? TW_UINT16(0xFFFF) : static_cast<TW_UINT16>(s.pending);
    const TW_UINT16 rc = succeed();
    // Must follow succeed(), which clears the condition. The last MSG_ENDXFER thus returns success
    // and still leaves a condition code for DAT_STATUS.
    if (msg == MSG_ENDXFER && s.pending == 0) s.condition = s.setup.endCondition;
    return rc;
}

TW_UINT16 image(TW_UINT16 dat, TW_MEMREF data) {
    SourceState& s = state();
    if (!s.enabled || s.pending <= 0 || !data) return fail(TWCC_SEQERROR);
    if (dat == DAT_IMAGEINFO) {
        // The number moves on but pending does not. If page 2 of 3 fails here, its MSG_ENDXFER is
        // still due, and the next image transferred is page 3.
        if (s.nextPage == s.setup.failedInfoPage) {
            ++s.nextPage; // the page is gone with its transfer
            return fail(TWCC_BUMMER);
        }
        auto* info = static_cast<TW_IMAGEINFO*>(data);
        info->ImageWidth = s.setup.pageWidth;
        info->ImageLength = s.setup.pageHeight;
        info->BitsPerPixel = static_cast<TW_INT16>(s.setup.bitsPerPixel);
        return succeed();
    }
    if (dat != DAT_IMAGENATIVEXFER) return fail(TWCC_BADPROTOCOL);
    // The number is used up even if the allocation fails.
    TW_HANDLE page = makePage(s.nextPage++);
    if (!page) return fail(TWCC_LOWMEMORY);
    *static_cast<TW_HANDLE*>(data) = page;
    state().condition = TWCC_SUCCESS;
    // TWRC_XFERDONE is the success code of a transfer; the page stays pending until MSG_ENDXFER.
    return TWRC_XFERDONE;
}

// Identity, entry point and status requests are answered first: they work before the source is
// open, leave no record and do not touch the condition. Everything after them is recorded, even
// when it is refused.
TW_UINT16 entry(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data,
                bool& announce) {
    SourceState& s = state();
    if (dataGroup == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_GET && data) {
        fillIdentity(*static_cast<TW_IDENTITY*>(data));
        return TWRC_SUCCESS;
    }
    if (dataGroup == DG_CONTROL && dat == DAT_ENTRYPOINT && msg == MSG_SET && data) {
        s.entryPoint = *static_cast<TW_ENTRYPOINT*>(data);
        return TWRC_SUCCESS;
    }
    if (dataGroup == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET && data) {
        *static_cast<TW_STATUS*>(data) = TW_STATUS{s.condition, 0};
        return TWRC_SUCCESS;
    }
    record(dataGroup, dat, msg, data);
    if (dataGroup == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_OPENDS && origin && data) {
        // Refused before anything is stored, so the source stays closed and keeps its earlier
        // identities.
        if (s.setup.refuseOpen) return fail(s.setup.refuseOpen);
        s.self = *static_cast<TW_IDENTITY*>(data);
        s.application = *origin;
        s.open = true;
        s.openingThread = std::this_thread::get_id();
        return succeed();
    }
    if (dataGroup == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_CLOSEDS) {
        s.open = false;
        s.enabled = false;
        return succeed();
    }
    // From here on a request needs an open source; opening and closing are handled above for that
    // reason.
    if (!s.open) return fail(TWCC_SEQERROR);
    if (dataGroup == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT) {
        if (data) static_cast<TW_EVENT*>(data)->TWMessage = MSG_NULL;
        // The source claims no window message as its own, so the application goes on processing
        // it. Its notifications travel through DAT_NULL instead.
        return TWRC_NOTDSEVENT;
    }
    if (dataGroup == DG_CONTROL && dat == DAT_CAPABILITY)
        return capability(msg, static_cast<TW_CAPABILITY*>(data));
    if (dataGroup == DG_CONTROL && dat == DAT_USERINTERFACE) return userInterface(msg, announce);
    if (dataGroup == DG_CONTROL && dat == DAT_PENDINGXFERS)
        return pendingTransfers(msg, static_cast<TW_PENDINGXFERS*>(data));
    if (dataGroup == DG_IMAGE) return image(dat, data);
    return fail(TWCC_BADPROTOCOL);
}

} // namespace

FAKE_SOURCE_EXPORT TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dataGroup, TW_UINT16 dat, TW_UINT16 msg,
                                      TW_MEMREF data) {
    // Lives outside the locked block because it is acted on after the lock is gone.
    bool announce = false;
    TW_UINT16 result;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        result = entry(origin, dataGroup, dat, msg, data, announce);
    }
    // Like the maker's source: the transfer is announced within MSG_ENABLEDS.
    if (announce) notify(MSG_XFERREADY);
    // By now the application may already have been told of the first page: the notification goes
    // out before MSG_ENABLEDS returns.
    return result;
}

// Replaces the script only. Table values, recorded requests, the page number and an open session
// stay as they are.
FAKE_SOURCE_EXPORT void FakeSource_Configure(const FakeSourceSetup* setup) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().setup = *setup;
}

FAKE_SOURCE_EXPORT void FakeSource_SetInteger(TW_UINT16 cap, TW_UINT16 itemType, std::int32_t value) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().values[cap] = CapValue{itemType, value, {}};
}

// The length is explicit, so the text may contain zero bytes or lack a terminator. Anything beyond
// 256 bytes is cut off.
FAKE_SOURCE_EXPORT void FakeSource_SetText(TW_UINT16 cap, const char* text, std::size_t length) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().values[cap] = CapValue{TWTY_STR255, 0, std::string(text, std::min<std::size_t>(length, 256))};
}

FAKE_SOURCE_EXPORT std::size_t FakeSource_RequestCount() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().requests.size();
}

// Returns a copy, since a later request may reallocate the vector. An index past the end gives an
// empty record.
FAKE_SOURCE_EXPORT FakeSourceRequest FakeSource_RequestAt(std::size_t index) {
    std::lock_guard<std::mutex> lock(state().mutex);
    return index < state().requests.size() ? state().requests[index] : FakeSourceRequest{};
}

// The configured count, or the one the application set after that.
FAKE_SOURCE_EXPORT std::int32_t FakeSource_CurrentCount() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().setup.transferCount;
}

// Returns without waiting for delivery. The new thread needs the lock in notify, so it cannot go
// ahead before this function has released it.
FAKE_SOURCE_EXPORT void FakeSource_Notify(TW_UINT16 message) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().notifiers.emplace_back([message] { notify(message); });
}

FAKE_SOURCE_EXPORT void FakeSource_JoinNotifier() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // The threads are taken out under the lock but joined without it: each one needs the lock
        // in notify, and joining while holding it would deadlock.
        threads.swap(state().notifiers);
    }
    for (auto& thread : threads)
        thread.join();
}
