/*
 * Turns each image command into a change of the shown page. An edit builds its result as a
 * separate image, gives it the old page's resolution and passes it to replacePage, while a turn
 * goes to the page directly. Both reach afterEdit only once the page has taken the change, so a
 * failed edit triggers no auto-save. Previews go through showPreview and leave the page's own
 * image to be settled later, by endPreview or by a replacement.
 */
#include "ImageCommands.h"

#include "pages/PageList.h"
#include "views/editing/AutoCropOptions.h"
#include "views/editing/ImageInfoReport.h"
#include "views/editing/MultiRotateFiles.h"

#include <VLImgProc.h>

#include <QVector>

namespace {

// The resolution of the page an image was made from, carried over to it.
void keepResolution(VLImage from, VLImage to) {
    uint32_t x = 0;
    uint32_t y = 0;
    VLBase_GetImageDpi(from, &x, &y);
    VLBase_SetImageDpi(to, x, y);
}

} // namespace

void ImageCommands::afterEdit() {
    if (autoSave_) host_.saveEditedPage();
}

bool ImageCommands::replacePage(VLImage image) {
    if (!page_.replace(image)) return false;
    afterEdit();
    return true;
}

bool ImageCommands::turn(ShownPage::Turn turn) {
    // Here 0 means success, the reverse of replace, which answers true.
    if (page_.turn(turn) != 0) return false;
    afterEdit();
    return true;
}

ImageCommands::Resolution ImageCommands::resolutionOf(VLImage page) {
    Resolution dpi;
    VLBase_GetImageDpi(page, &dpi.x, &dpi.y);
    return dpi;
}

void ImageCommands::adjustEnded(VLImage result, bool accepted, Resolution dpi) {
    if (accepted && result) {
        VLBase_SetImageDpi(result, dpi.x, dpi.y);
        page_.replace(result);
    } else {
        page_.endPreview(false);
    }
    if (autoSave_) host_.saveEditedPage();
}

bool ImageCommands::autoCrop(const AutoCropOptions& options) {
    VLImage page = page_.image();
    if (!page || !autoCropWanted(options)) return false;
    const VLImgProcAutoCropParam param = autoCropParam(options);
    VLImageInfo info{};
    if (VLBase_GetImageInfo(page, &info) != 0) return false;
    VLImage croppedOut = nullptr;
    VLImgProc_ImageAutoCrop(page, options.crop ? 1 : 0, options.deskew ? 1 : 0, options.fillBlank ? 1 : 0,
                            &param, info.width, info.height, info.type, 1, &croppedOut);
    // The returned pointer decides whether a crop was made; the call's own result is not looked
    // at.
    const vl::ImagePtr cropped(croppedOut);
    if (!cropped) return false;
    keepResolution(page, cropped.get());
    return replacePage(cropped.get());
}

bool ImageCommands::edited(vl::ImagePtr result) {
    VLImage page = page_.image();
    if (!page || !result) return false;
    keepResolution(page, result.get());
    return replacePage(result.get());
}

void ImageCommands::preview(VLImage source, int brightness, int contrast, double gamma, bool enhanceText) {
    if (!source) return;
    VLImage copyOut = nullptr;
    // Each preview starts from a fresh copy of the untouched source, so settings do not add up:
    // brightness 10 followed by 20 shows 20, not 30.
    if (VLBase_CloneImage(source, 0, 0, &copyOut) != 0 || !copyOut) return;
    const vl::ImagePtr copy(copyOut);
    VLImgProc_ImageAdjustColors(copy.get(), copy.get(), brightness, contrast, static_cast<float>(gamma));
    // Runs after the colour adjustment and on the same copy, so brightness, contrast and gamma
    // influence which pixels turn black or white.
    if (enhanceText) VLImgProc_ImageBinarization(copy.get(), copy.get(), 4, 120, 51, 41);
    page_.showPreview(copy.get());
    host_.offerSideBarOk(page_.pageCount() == 1);
}

void ImageCommands::sideBarEnded(bool ok) {
    page_.endPreview(ok);
}

QStringList ImageCommands::filesToRotate(const PageList& pages, int pageType, int current) {
    // The list's indexes are copied in their given order into the container type multiRotateFiles
    // takes.
    QVector<int> selected;
    for (int index : pages.selectedIndexes())
        selected << index;
    return multiRotateFiles(pageType, pages.fileNames(), selected, current);
}

std::optional<ImageInfoFacts> ImageCommands::infoFacts(VLImage page, int frame) {
    VLImageInfo info{};
    // The null test comes first, so the library is never asked about a missing page.
    if (!page || VLBase_GetImageInfo(page, &info) != 0) return std::nullopt;
    ImageInfoFacts facts;
    facts.width = info.width;
    facts.height = info.height;
    facts.type = info.type;
    VLBase_GetImageDpi(page, &facts.xDpi, &facts.yDpi);
    facts.frame = frame;
    return facts;
}
