// The one owner of a VLImage in C++ code, inside VLBase and in every library and program that
// links it: the image is destroyed with VLBase_DestroyImage when its owner goes.
#pragma once

#include "VLBase.h"
#include "c_free.h"

namespace vl {

using ImagePtr = CPtr<VLImageRecord, VLBase_DestroyImage>;

} // namespace vl
