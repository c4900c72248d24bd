// The image commands on the shown page, without widgets: what each makes of the page (its resolution
// kept), and what follows: the page marked as changed, saved at once with auto-save, the side bar's
// preview begun or ended. The window runs the dialogs, is the commands' ImageHost and shows.
#pragma once

#include "PageCursor.h"

#include <VLBase.h>
#include <vl_image_ptr.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class PageList;
struct AutoCropOptions;
struct ImageInfoFacts;

// What the image commands need of the window.
class ImageHost {
public:
    // The page the viewer shows (the viewer's own), or null.
    virtual VLImage shownImage() const = 0;
    // The viewer shows a copy of the image (the side bar keeps its source).
    virtual void showImage(VLImage image) = 0;
    // The side bar takes a copy of the image as its source; its Ok is off until a preview.
    virtual void sideBarTakes(VLImage image) = 0;
    virtual void offerSideBarOk(bool offered) = 0;
    // The shown page's size and the enabling of the commands follow the change.
    virtual void editShown() = 0;
    // The save of auto-save (SaveCommands); true when written.
    virtual bool saveEditedPage() = 0;

protected:
    ~ImageHost() = default;
};

class ImageCommands {
public:
    ImageCommands(PageCursor& cursor, ImageHost& host) : cursor_(cursor), host_(host) {}

    // Auto-save: every edit is saved at once.
    bool autoSave() const { return autoSave_; }
    void setAutoSave(bool on) { autoSave_ = on; }
    // The viewer shows a preview of the side bar's adjustment, not the page.
    bool sideBarPreview() const { return sideBarPreview_; }

    // A page was loaded into the viewer and the side bar: no preview any more.
    void pageShown() { sideBarPreview_ = false; }
    // The viewer has turned its page: the side bar turns with it, so that a later preview or Ok
    // starts from the turned page; the page is marked.
    void turned();
    // A page's resolution, taken before a dialog whose previews replace the shown page.
    struct Resolution {
        uint32_t x = 0;
        uint32_t y = 0;
    };
    static Resolution resolutionOf(VLImage page);
    // The adjustment dialog ended with this image (the dialog's own; null leaves the viewer as it is),
    // given the page's resolution from before: accepted, the adjusted page is marked; rejected, the
    // original is shown again unmarked. Auto-save saves either way.
    void adjustEnded(VLImage result, bool accepted, Resolution dpi);
    // The automatic crop and deskew with these options: false when nothing was asked for or made.
    bool autoCrop(const AutoCropOptions& options);
    // The annotation editor's picture takes the page's place; false when it could not be taken.
    bool edited(vl::ImagePtr result);
    // The side bar's adjustment of its source shown, the page itself unchanged; Ok is offered only
    // for a single-page file, the only kind saved from the viewer.
    void preview(VLImage source, int brightness, int contrast, double gamma, bool enhanceText);
    // The side bar ended: Ok marks the page (Cancel has put its source back; an earlier mark stays).
    void sideBarEnded(bool ok);

    // The files the several-file rotation turns for a page choice (MultiRotatePages), in list order.
    static QStringList filesToRotate(const PageList& pages, int pageType, int current);
    // The facts of the image information report about the shown page, frame its page in the file.
    static std::optional<ImageInfoFacts> infoFacts(VLImage page, int frame);

private:
    // A new page image: the viewer and the side bar take it, the page is marked.
    void replacePage(VLImage image);
    void markModified();

    PageCursor& cursor_;
    ImageHost& host_;
    bool autoSave_ = false;
    bool sideBarPreview_ = false;
};
