// The containers the data source reads from an application. This program is the application and its
// Data Source Manager at once: it loads the built source, hands it the manager's memory entries with
// DAT_ENTRYPOINT and opens it on the simulated scanner's full profile, where every capability the
// source knows is registered. For each capability CAP_SUPPORTEDCAPS lists, it first sends
// DG_CONTROL / DAT_CAPABILITY / MSG_SET with a container made of the input and reads the capability
// back with MSG_GETCURRENT; then it sends MSG_GET, MSG_QUERYSUPPORT and MSG_RESET to each, again
// with a container made of the input, as an application that leaves its handle filled in would.
//
// Input: byte 0 chooses the container kind (Array, Enumeration, OneValue, Range by its low two bits;
// with bit 7 set, byte 0 itself is the kind, mostly a wrong one); the rest is the container's bytes.
// As an application must, the block is as long as the header it holds says (ItemType, NumItems; an
// input that ends inside the header is read with the zeros that pad it), the input padded with zeros,
// unless that length is past kMaxBlockBytes: then the block holds the input and at least the kind's
// fixed fields (ItemType, NumItems, ...), and the source must refuse the count before it reads the items.
// The block is never shorter than the fixed fields of the kind it is handed as.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "globalmem.h"
#include "registry.h"
#include "twain_protocol.h"

namespace {

// The longest container the source takes: an Enumeration of 65536 items of 256 bytes (Str255). A
// longer header is refused before any item is read, so its block need not be as long.
constexpr std::uint64_t kMaxBlockBytes = 14 + (std::uint64_t(1) << 16) * 256;
const char* const kDataSource = VL_PROGRAM_DIR "/twain/vorlantwain700.ds";
const char* const kDriver = VL_PROGRAM_DIR "/libvlsane.so";

DSENTRYPROC g_dsEntry = nullptr;

TW_HANDLE allocate(TW_UINT32 size) {
    return vl::gmem::alloc(size, vl::gmem::ZeroInit);
}
void release(TW_HANDLE handle) {
    vl::gmem::free(handle);
}
TW_MEMREF lock(TW_HANDLE handle) {
    return vl::gmem::lock(handle);
}
void unlock(TW_HANDLE handle) {
    vl::gmem::unlock(handle);
}
TW_UINT16 managerEntry(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
    return TWRC_SUCCESS; // notifications of the source: nobody waits for them here
}

std::uint32_t itemSize(TW_UINT16 type) {
    switch (type) {
    case TWTY_INT8:
    case TWTY_UINT8:
        return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL:
        return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32:
        return 4;
    case TWTY_FRAME:
        return 16;
    case TWTY_STR32:
        return 34;
    case TWTY_STR64:
        return 66;
    case TWTY_STR128:
        return 130;
    case TWTY_STR255:
        return 256;
    case TWTY_HANDLE:
        return sizeof(TW_HANDLE);
    default:
        return 0; // unknown: the header gives no length
    }
}

template <class T>
T field(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    T value{};
    if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The length a well-formed container of this header has, by the TWAIN container layouts. Items of
// size 0 give the kind's fixed fields alone.
std::uint64_t containerLength(TW_UINT16 conType, std::uint64_t size, TW_UINT32 count) {
    switch (conType) {
    case TWON_ONEVALUE:
        return 2 + std::max<std::uint64_t>(size, 4);
    case TWON_RANGE:
        return sizeof(TW_RANGE);
    case TWON_ENUMERATION:
        return offsetof(TW_ENUMERATION, ItemList) + size * count;
    case TWON_ARRAY:
        return offsetof(TW_ARRAY, ItemList) + size * count;
    default:
        return 0; // no kind of TWAIN's: the source reads none of it
    }
}

TW_HANDLE containerBlock(TW_UINT16 conType, const std::vector<std::uint8_t>& bytes) {
    std::uint64_t length = bytes.size();
    // The header as the block holds it: an input cut inside a field reads on in the zeros after it.
    std::vector<std::uint8_t> header(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 18));
    header.resize(18, 0);
    const std::uint64_t stated =
        containerLength(conType, itemSize(field<TW_UINT16>(header, 0)), field<TW_UINT32>(header, 2));
    // A container too long to hand whole still holds its fixed fields: the source reads them to learn
    // its length.
    const std::uint64_t handed = stated <= kMaxBlockBytes ? stated : containerLength(conType, 0, 0);
    length = std::max(length, handed);
    TW_HANDLE block = allocate(static_cast<TW_UINT32>(std::max<std::uint64_t>(length, 1)));
    if (block && !bytes.empty()) {
        std::memcpy(lock(block), bytes.data(), bytes.size());
        unlock(block);
    }
    return block;
}

void writeScannerConfiguration() {
    ::setenv("VLSANE_CONFIG", VL_SOURCE_DIR "/data/scanners/full.json", 1);
    ::setenv("XDG_DATA_HOME", (vlfuzz::scratchFolder() + "data").c_str(), 1);
    ::setenv("VORLA_REGISTRY", (vlfuzz::scratchFolder() + "registry.ini").c_str(), 1);
    vl::registry::Registry().writeString(vl::registry::localMachineKey("Software\\VORLAScan"), "DriverPath64",
                                         VL_PROGRAM_DIR);
}

struct Session {
    TW_IDENTITY application{};
    TW_IDENTITY source{};
    bool open = false;

    Session() {
        application.Id = 1;
        application.ProtocolMajor = 2;
        application.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2 | DF_DSM2;
        std::strcpy(application.ProductName, "Container fuzzer");
        TW_ENTRYPOINT entries{};
        entries.Size = sizeof entries;
        entries.DSM_Entry = managerEntry;
        entries.DSM_MemAllocate = allocate;
        entries.DSM_MemFree = release;
        entries.DSM_MemLock = lock;
        entries.DSM_MemUnlock = unlock;
        if (g_dsEntry(&application, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entries) != TWRC_SUCCESS) return;
        if (g_dsEntry(&application, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source) != TWRC_SUCCESS) return;
        source.Id = 2;
        open = g_dsEntry(&application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) == TWRC_SUCCESS;
    }
    ~Session() {
        if (open) g_dsEntry(&application, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
    }

    TW_UINT16 capability(TW_UINT16 msg, TW_CAPABILITY& cap) {
        return g_dsEntry(&application, DG_CONTROL, DAT_CAPABILITY, msg, &cap);
    }

    std::vector<TW_UINT16> supportedCapabilities() {
        std::vector<TW_UINT16> caps;
        TW_CAPABILITY cap{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
        if (capability(MSG_GET, cap) != TWRC_SUCCESS || !cap.hContainer) return caps;
        const auto* array = static_cast<const std::uint8_t*>(lock(cap.hContainer));
        TW_UINT32 count = 0;
        std::memcpy(&count, array + offsetof(TW_ARRAY, NumItems), sizeof count);
        for (TW_UINT32 i = 0; i < count && i < 1024; ++i) {
            TW_UINT16 id = 0;
            std::memcpy(&id, array + offsetof(TW_ARRAY, ItemList) + i * sizeof id, sizeof id);
            caps.push_back(id);
        }
        unlock(cap.hContainer);
        release(cap.hContainer);
        return caps;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    writeScannerConfiguration();
    // The source loads and unloads the driver on every open and close; libFuzzer keeps the coverage
    // counters of every instrumented library it saw, so the driver must stay loaded.
    if (!::dlopen(kDriver, RTLD_NOW | RTLD_NODELETE)) {
        std::fprintf(stderr, "cannot load %s: %s\n", kDriver, ::dlerror());
        std::exit(1);
    }
    void* module = ::dlopen(kDataSource, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "cannot load %s: %s\n", kDataSource, ::dlerror());
        std::exit(1);
    }
    g_dsEntry = reinterpret_cast<DSENTRYPROC>(::dlsym(module, "DS_Entry"));
    if (!g_dsEntry) std::exit(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const TW_UINT16 kKinds[] = {TWON_ARRAY, TWON_ENUMERATION, TWON_ONEVALUE, TWON_RANGE};
    const TW_UINT16 conType = data[0] & 0x80 ? data[0] : kKinds[data[0] & 3];
    const std::vector<std::uint8_t> bytes(data + 1, data + size);

    Session session;
    if (!session.open) {
        std::fprintf(stderr, "the data source did not open\n");
        std::abort();
    }
    // The source registers the same capabilities in every session on this profile: asked once.
    static const std::vector<TW_UINT16> known = session.supportedCapabilities();
    if (known.empty()) {
        std::fprintf(stderr, "the data source lists no capability\n");
        std::abort();
    }

    // One block of the input serves every call: the source only reads an application's container
    // (a source that freed or kept it would meet its next use as a fault), and filling a block of up
    // to kMaxBlockBytes per call would cost more than the calls themselves.
    const TW_HANDLE given = containerBlock(conType, bytes);
    if (!given) return 0;

    // Sets first, all of them, so that each later one meets the values the earlier ones left.
    for (TW_UINT16 id : known) {
        TW_CAPABILITY set{id, conType, given};
        const TW_UINT16 result = session.capability(MSG_SET, set);
        if (set.hContainer != given) {
            // The application owns the container of a MSG_SET; the source only reads it.
            std::fprintf(stderr, "MSG_SET of capability 0x%04X replaced the application's container\n", id);
            std::abort();
        }
        if (result != TWRC_SUCCESS && result != TWRC_CHECKSTATUS) continue;
        TW_CAPABILITY current{id, TWON_DONTCARE16, nullptr};
        if (session.capability(MSG_GETCURRENT, current) == TWRC_SUCCESS && current.hContainer)
            release(current.hContainer);
    }

    // The messages whose container the source makes, sent as by an application that leaves its
    // handle in the record: the source answers in a block of its own, which is released here, and
    // leaves the application's alone.
    for (TW_UINT16 id : known) {
        for (TW_UINT16 msg : {MSG_GET, MSG_QUERYSUPPORT, MSG_RESET}) {
            TW_CAPABILITY record{id, conType, given};
            session.capability(msg, record);
            if (record.hContainer && record.hContainer != given) release(record.hContainer);
        }
    }
    release(given);
    return 0;
}
