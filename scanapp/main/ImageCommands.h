// The image commands on the shown page (core/ShownPage.h), without widgets: what each makes of the
// page (its resolution kept), and what follows: the page marked as changed, saved at once with
// auto-save, the side bar's preview begun or ended. The window runs the dialogs and is the commands'
// ImageHost; the viewer draws the page.
#pragma once

#include "core/ShownPage.h"

#include <VLBase.h>
#include <vl_image_ptr.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class PageList;
struct AutoCropOptions;
struct ImageInfoFacts;

// What the image commands need of the window; what they change is the shown page itself, which the
// viewer draws.
class ImageHost {
public:
    // The side bar's Ok is offered or not.
    virtual void offerSideBarOk(bool offered) = 0;
    // The save of auto-save (SaveCommands); true when written.
    virtual bool saveEditedPage() = 0;

protected:
    ~ImageHost() = default;
};

class ImageCommands {
public:
    ImageCommands(ShownPage& page, ImageHost& host) : page_(page), host_(host) {}

    // Auto-save: every edit is saved at once.
    bool autoSave() const { return autoSave_; }
    void setAutoSave(bool on) { autoSave_ = on; }

    // The page turns; it is marked. False when it could not turn.
    bool turn(ShownPage::Turn turn);
    // A page's resolution, taken before a dialog whose previews replace the shown page.
    struct Resolution {
        uint32_t x = 0;
        uint32_t y = 0;
    };
    static Resolution resolutionOf(VLImage page);
    // A preview of the adjustment dialog is shown instead of the page.
    void adjustPreview(VLImage preview) { page_.showPreview(preview); }
    // The adjustment dialog ended: accepted, its image (the dialog's own), given the page's
    // resolution from before, takes the page's place and is marked; rejected (or without an image),
    // the page is shown again as it was. Auto-save saves either way.
    void adjustEnded(VLImage result, bool accepted, Resolution dpi);
    // The automatic crop and deskew with these options: false when nothing was asked for or made.
    bool autoCrop(const AutoCropOptions& options);
    // The annotation editor's picture takes the page's place; false when it could not be taken.
    bool edited(vl::ImagePtr result);
    // The side bar's adjustment of its source shown, the page itself unchanged; Ok is offered only
    // for a single-page file, the only kind saved from the viewer.
    void preview(VLImage source, int brightness, int contrast, double gamma, bool enhanceText);
    // The side bar ended: Ok keeps its preview as the page, marked; Cancel shows the page as it was
    // (an earlier mark stays).
    void sideBarEnded(bool ok);

    // The files the several-file rotation turns for a page choice (MultiRotatePages), in list order.
    static QStringList filesToRotate(const PageList& pages, int pageType, int current);
    // The facts of the image information report about the shown page, frame its page in the file.
    static std::optional<ImageInfoFacts> infoFacts(VLImage page, int frame);

private:
    // A new page image takes the page's place, marked, and is saved at once with auto-save.
    bool replacePage(VLImage image);
    void afterEdit();

    ShownPage& page_;
    ImageHost& host_;
    bool autoSave_ = false;
};
