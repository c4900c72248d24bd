// Compiled for the other word size by ctest: the record layouts and the framework's own records
// (Status, Fix32, Capability) are checked by the static_asserts of these headers.
#include "twain_protocol.h"
#include "twpp/containers.h"
#include "twpp/memory.h"
#include "twpp/types.h"

static_assert(sizeof(TW_CAPABILITY) == 4 + sizeof(void*), "handle follows the two ids");
