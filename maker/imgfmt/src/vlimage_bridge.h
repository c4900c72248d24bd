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
// The decoder fills rows that grow with what it decodes; the image is made once the page is whole,
// and the rows are moved (and converted) into it block by block.
class ImageSink : public PageSink {
public:
    // Throws 3 for a type outside 0-6 or an origin outside 0-2.
    ImageSink(uint32_t type, uint32_t origin);
    PageRows& allocate(uint32_t width, uint32_t height, PixelType type) override;
    // Rows put one by one go straight into the new image, converted there when another type was
    // asked.
    void beginRows(uint32_t width, uint32_t height, PixelType type) override;
    void putRow(uint32_t y, const uint8_t* pixels) override;
    // The new image's own rows when it has the page's type (or no type was asked).
    MutableView rowsInPlace(uint32_t width, uint32_t height, PixelType type) override;
    // The finished image with the page's resolution.
    ImagePtr finish(Resolution resolution);

private:
    uint32_t type_;
    uint32_t origin_;
    PageRows rows_;
    bool allocated_ = false;
    // The image that rows are put into, and the type they come in.
    ImagePtr direct_;
    MutableView directView_;
    PixelType directType_ = PixelType::Rgb;
};

// The VLImageInfo that a page of that size and type gives once loaded with the requested type and
// origin.
VLImageInfo loadedImageInfo(const PageInfo& page, uint32_t type, uint32_t origin);

} // namespace vl::imgfmt
