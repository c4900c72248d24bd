// The page on screen, beside the page list (PageList): which listed file and page it is, the image
// as it is shown and as Save writes it, whether it was changed since it was read or written, the
// name cache pages were last saved under, and what the status line says of it. The window owns it;
// the viewer draws it (a preview of an adjustment instead while there is one); the image commands,
// the save questions and the save commands change it. Qt Core only, on the GUI thread.
//
// The page's mark is cleared in two ways only: the page is read again from its file (a dropped edit,
// another page, a file turned on disk), or it was written (then the file holds what is shown). So a
// mark cannot go while the edited pixels stay.
#pragma once

#include "PageSaver.h"

#include <VLBase.h>
#include <vl_image_ptr.h>

#include <QCoreApplication>
#include <QObject>
#include <QString>

class ShownPage : public QObject {
    Q_OBJECT

public:
    explicit ShownPage(QObject* parent = nullptr) : QObject(parent) {}

    // The list item of the shown file, -1 without one; its path, page count and the page shown
    // (counted from 0; -1 without a file).
    int index() const { return index_; }
    const QString& file() const { return file_; }
    int pageCount() const { return pageCount_; }
    int page() const { return page_; }
    // The page as shown and as saving writes it; null when there is none or it could not be read.
    // It stays the model's.
    VLImage image() const { return image_.get(); }
    // What the viewer draws: the preview while there is one, else the page.
    VLImage drawnImage() const { return preview_ ? preview_.get() : image_.get(); }
    bool hasPreview() const { return bool(preview_); }
    // Changed since it was read or written.
    bool isModified() const { return modified_; }
    // A single-page file is shown whose image was changed: what saving writes back.
    bool editedSinglePage() const { return image_ && modified_ && index_ != -1 && pageCount_ == 1; }
    // The name cache pages were last saved under; empty: none yet.
    const QString& saveAsPath() const { return saveAsPath_; }
    // What the status line says of the page: why it cannot be shown, or empty.
    const QString& statusText() const { return statusText_; }
    // The page's facts for the page saver (whether a cache page or a document is found by the saver).
    ShownPageFacts facts() const;

    // ---- which page is shown; each reads the page from its file, unchanged ----
    // No file is shown.
    void clear();
    // The list item `index`, file `path`, is shown from its first page.
    void open(int index, const QString& path);
    // The shown file's item is now `index` (items moved; the page and its edit stay).
    void setIndex(int index) { index_ = index; }
    // The shown file was renamed to `file` (by someone else: its content is what it was): the page,
    // its edit and its mark stay, and saving writes to the new name.
    void renamed(const QString& file) { file_ = file; }
    // Page `page` of the shown file; false (nothing changed) without a file or outside its pages.
    bool showPage(int page);
    // The shown page is read again from its file: an edit is dropped, a file turned on disk shown
    // as it now is. The one way an edit is given up.
    void reload();

    // ---- the page's edits ----
    // The image takes the page's place (a copy; the caller keeps its own) and the page is marked.
    // False when there is no page or the copy failed.
    bool replace(VLImage image);
    // Quarter turns to the left or right, or a half turn; the page is marked. A turn swaps the two
    // resolutions with the axes. 0, 1 when there is no page, or the image library's code.
    enum class Turn { Left, Right, Half };
    int turn(Turn turn);
    // The viewer shows a copy of `image` instead of the page, which is unchanged.
    void showPreview(VLImage image);
    // The preview ends: kept, it takes the page's place and the page is marked; else the page is
    // shown again as it was (with the mark it had).
    void endPreview(bool keep);

    // ---- saving ----
    // The shown page was written to `file` (its item now names it): it is unchanged from that file.
    void saved(const QString& file);
    void setSaveAsPath(const QString& path) { saveAsPath_ = path; }

signals:
    // What the viewer draws changed (another page, an edit, a preview, or none).
    void imageChanged();
    // The mark changed.
    void modifiedChanged(bool modified);
    // The page was read: what the status line says of it (empty: nothing).
    void statusChanged(const QString& text);

private:
    // Reads page_ of file_ into the model: the preview and the mark go, the status follows the read.
    void load();
    void setModified(bool modified);

    QString file_;
    int index_ = -1;
    int pageCount_ = 0;
    int page_ = -1;
    vl::ImagePtr image_;
    vl::ImagePtr preview_;
    bool modified_ = false;
    QString saveAsPath_;
    QString statusText_;
};
