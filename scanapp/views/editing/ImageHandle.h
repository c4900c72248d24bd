// Ownership of VLBase images in the editing dialogs.
#pragma once

#include <VLBase.h>

#include <memory>

struct VLImageDeleter {
    void operator()(VLImageRecord* image) const { VLBase_DestroyImage(image); }
};
using VLImagePtr = std::unique_ptr<VLImageRecord, VLImageDeleter>;
