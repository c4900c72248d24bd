// The memory functions the manager hands its sources: global memory blocks (globalmem.h), so the
// application, the sources and the manager free each other's blocks with one allocator. A block
// comes as the allocator gives it, not zero-filled: the source writes every byte it hands over.
#pragma once

#include "twain_protocol.h"

namespace vl::dsm {

// The DAT_ENTRYPOINT record for a source: the manager's entry and the four memory functions.
TW_ENTRYPOINT entryPointRecord();

} // namespace vl::dsm
