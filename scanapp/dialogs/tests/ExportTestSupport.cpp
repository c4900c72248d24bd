/*
 * Writes image files of given page sizes through the VLImgFmt library and reads the sizes back, so
 * that tests can compare a file's pages with what they expect. One page is saved directly; any
 * other number goes through a writer that is opened, fed page by page and closed.
 */
#include "ExportTestSupport.h"

#include "ImgFmtTestSupport.h"

#include <VLImgFmt.h>

using imgfmt_test::makeImage;

QString writeFile(const QString& path, const std::vector<PageSize>& pages, uint32_t type) {
    const std::string bytes = path.toStdString();
    if (pages.size() == 1) {
        const imgfmt_test::Image image = makeImage(type, pages[0].width, pages[0].height);
        EXPECT_EQ(VLImgFmt_SaveImage(image.get(), 0, nullptr, bytes.c_str()), 0) << bytes;
        return path;
    }
    VLImgFmtWriter writer = nullptr;
    EXPECT_EQ(VLImgFmt_OpenImageWriter(bytes.c_str(), 0, &writer), 0);
    for (const PageSize& page : pages) {
        const imgfmt_test::Image image = makeImage(type, page.width, page.height);
        EXPECT_EQ(VLImgFmt_SaveImageToWriter(writer, image.get(), nullptr), 0);
    }
    EXPECT_EQ(VLImgFmt_CloseImageWriter(writer), 0);
    return path;
}

Sizes pagesOf(const QString& path) {
    Sizes sizes;
    VLImgFmtReader reader = nullptr;
    // A file that cannot be opened gives an empty list and no failure here, so it shows in the
    // caller's comparison.
    if (VLImgFmt_OpenImageReader(path.toStdString().c_str(), 0, &reader) != 0) return sizes;
    uint32_t count = 0;
    VLImgFmt_GetImagePageCount(reader, &count);
    for (uint32_t page = 0; page < count; ++page) {
        VLImageInfo info{};
        VLImgFmt_LoadImageFromReader(reader, page, &info, 0, 1, nullptr);
        sizes.emplace_back(info.width, info.height);
    }
    VLImgFmt_CloseImageReader(reader);
    return sizes;
}
