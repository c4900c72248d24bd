// Between VLBase images and the codecs' views.
#pragma once

#include "VLBase.h"
#include "codec.h"
#include "vl_image_ptr.h"

namespace vl::imgfmt {

// The whole image in picture order. Throws 3 for a handle VLBase does not accept.
ConstView viewOfImage(VLImage image);
Resolution resolutionOfImage(VLImage image);

// Decodes into a new VLBase image of the requested type (0: the page's own) and origin (0: top-down).
// When the type matches the page's the decoder writes straight into the image's pixels.
class ImageSink : public PageSink {
public:
    // Throws 3 for a type outside 0-6 or an origin outside 0-2.
    ImageSink(uint32_t type, uint32_t origin);
    MutableView allocate(uint32_t width, uint32_t height, PixelType type) override;
    // The finished image with the page's resolution.
    ImagePtr finish(Resolution resolution);

private:
    ImagePtr createImage(uint32_t width, uint32_t height, PixelType type);
    uint32_t type_;
    uint32_t origin_;
    ImagePtr image_;
    Bitmap staging_; // the decoded page when it must be converted to another type
    bool staged_ = false;
};

// The VLImageInfo that a page of that size and type gives once loaded with the requested type and
// origin.
VLImageInfo loadedImageInfo(const PageInfo& page, uint32_t type, uint32_t origin);

} // namespace vl::imgfmt
