// Carrying out the page saver's plans for the shown page: the facts of the page gathered (a file
// outside the cache folder looked at only once its recognition ended), the name asked for when the
// plan wants one, a listed target refused, the wait for recognition, the write through the saving
// rules and the report through the prompt seam. Also the export command's check before its dialog.
// Without widgets: what the window shows and changes goes through SaveHost.
#pragma once

#include "PageSaver.h"
#include "ShownPage.h"

#include "shared/SaveParams.h"

#include <VLBase.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

// The window's side of a save: its dialogs, its page list, its waiting box and status line.
class SaveHost {
public:
    // The save dialog's answer.
    struct ChosenName {
        QString path;
        bool ocr = false;           // a recognised document was chosen
        bool replaceAgreed = false; // the user agreed to replace an existing file of that name
    };

    virtual ~SaveHost() = default;
    // Runs the save dialog (copy: the save-as dialog, which offers recognition formats too), opened in
    // `folder` unless that is empty; nothing when the user cancelled it.
    virtual std::optional<ChosenName> chooseName(bool copy, const QString& folder) = 0;
    // Waits, with the waiting box, until no worker recognises any of the files; false when one still
    // does (nothing may be written to it then).
    virtual bool waitForRecognition(const QStringList& files) = 0;
    // The files of the page list, in list order.
    virtual QStringList listedFiles() const = 0;
    // The page list forgets its mouse press (a save on a page switch with auto-save).
    virtual void forgetMousePress() = 0;
    // The shown page now lies in `target` and is unchanged (the page model says so already): the list
    // shows the written file (InPlace, OwnFile: its item reloaded; ChosenName: its item renamed).
    virtual void shownPageWritten(SavePlan::Kind kind, const QString& target) = 0;
    virtual void showStatus(const QString& text, bool error) = 0;
    // Runs `work` on a worker thread behind a busy box with Cancel while the window keeps painting;
    // Cancel sets the flag the work is given. The work's result, or nothing when the user cancelled
    // it and it did not complete.
    using LongWork = std::function<int(const std::atomic<bool>& stop)>;
    virtual std::optional<int> runBehindBusyBox(const QString& text, const LongWork& work) = 0;
    // The parent of the boxes the commands show.
    virtual QWidget* boxParent() const = 0;
};

class SaveCommands {
    Q_DECLARE_TR_FUNCTIONS(SaveCommands)

public:
    explicit SaveCommands(SaveHost& host) : host_(host) {}

    // Saves the shown page's image as the page saver plans it from the page's facts; true when it was
    // written: the page then lies, unchanged, in the written file, and a name chosen for a cache page
    // is kept as its save-as name. Whether it is a cache page or a document is found here.
    bool saveShown(ShownPage& page, const SaveRequest& request);
    // Save As: a copy of any shown page under a name the user chooses; the list and the page stay.
    bool saveCopy(VLImage image, bool autoSave);

    // Before the export dialog: with pages listed but none selected the user is told so (false).
    bool exportMayStart(int listed, const std::vector<int>& selected);
    // The files of the chosen list indexes, in the given order.
    QStringList filesAt(const std::vector<int>& indexes) const;

    // Another file is shown: a document of it is told of again.
    void otherFileShown() { saver_.otherFileShown(); }

private:
    // Carries out a plan: the name asked for, the wait for recognition, the write and the report;
    // true when the image was written. shown: the page saved (null for a copy).
    bool run(VLImage image, SavePlan plan, ShownPage* shown);
    // A target that is already a listed page is refused with a box; true when refused.
    bool refuseListedTarget(const QString& target);
    // The write of a plan's target; a recognised document is recognised on a worker behind the host's
    // busy box (nothing when the user cancelled it: then nothing was written).
    std::optional<int> write(VLImage image, const SavePlan& plan);
    void reportSuccess(bool quiet);
    void reportFailure(int result, const QString& file);

    SaveHost& host_;
    PageSaver saver_;
};

// Writes the image as a file, or as a recognised document, with the record for its pixel type.
// mayReplace: the user agreed to replace an existing target; else the write never replaces one.
// A recognition ends once `stop` (may be null) is set, writing nothing (kRecognitionStopped).
// 0 or the code of the failure (SaveRules.h).
int writeImageAs(VLImage image, const QString& target, bool ocr, const SaveParams& params, bool mayReplace,
                 const std::atomic<bool>* stop = nullptr);
