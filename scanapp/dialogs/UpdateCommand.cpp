/*
 * Runs one update from the version list to the start of the launcher. runUpdateCommand fetches the
 * list, sorts out cancelled, unreachable and empty answers, and releases the list at the end. In
 * between, offerFirstEntry shows the choice, finds or downloads the package and compares its MD5
 * before it calls startUpgrader. Both dialogs go through the runDialog hook, so both hooks must be
 * set.
 */
#include "UpdateCommand.h"

#include "Dialog_upgrade.h"
#include "ServiceErrorBox.h"
#include "ServiceFiles.h"

#include "shared/ConfigAccess.h"
#include <BusyRequestDialog.h>
#include <UserPrompts.h>
#include <VLBase.h>
#include "core/VersionDll.h"

#include <QCoreApplication>
#include <QFile>

namespace {

constexpr const char* kAppName = "Scanner";
constexpr const char* kBrandName = "Vorla";

void offerFirstEntry(VersionDll* binding, QWidget* parent, const QString& configFolder, VersionEntry* list,
                     int count, const UpdateCommandHooks& hooks) {
    Dialog_upgrade chooser(binding, list, parent);
    if (hooks.runDialog(&chooser) != QDialog::Accepted) return;
    const QString chosen = chooser.version();
    QString url;
    QString md5;
    // The dialog gives back only a version text, so its address and checksum are looked up here;
    // with equal versions the first entry wins. Null fields become empty texts.
    for (int i = 0; i < count; ++i) {
        if (list[i].version && QString::fromUtf8(list[i].version) == chosen) {
            url = QString::fromUtf8(list[i].url ? list[i].url : "");
            md5 = QString::fromUtf8(list[i].md5 ? list[i].md5 : "");
            break;
        }
    }
    VLBase_CreateDir(toLocal8BitString(configFolder).c_str());
    // An empty path means the version text was refused; this is only logged, and the user sees no
    // box.
    const QString package = packagePathFor(configFolder, chosen, url);
    if (package.isEmpty()) {
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "UpgradeVersionRefused:%s", chosen.toUtf8().constData());
        return;
    }
    // A copy from an earlier run is used again only if its MD5 matches; otherwise it is downloaded
    // anew. The comparison is case-sensitive against the lower-case digits of fileMd5. An entry
    // without a checksum can never match, so it never reaches the launcher.
    if (!QFile::exists(package) || fileMd5(package) != md5) {
        Dialog_updateProgress progress(
            [binding](const char* from, const char* to, VLHttpDownloadFunc func, void* param) {
                return binding->HttpDownload(from, to, func, param);
            },
            url, package, parent);
        // Anything but acceptance ends the command without a message from here.
        if (hooks.runDialog(&progress) != QDialog::Accepted) return;
        if (fileMd5(package) != md5) {
            // A failed download leaves no file and lands here too: the user asked, so say so.
            VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "UpgradePackageMd5:%s", package.toUtf8().constData());
            showServiceError(parent, QCoreApplication::translate(
                                         "MainWindow", "The downloaded file is damaged; try again"));
            return;
        }
    }
    // The launcher runs the package itself.
    QFile::setPermissions(package, QFile::permissions(package) | QFile::ExeOwner);
    hooks.startUpgrader(package);
}

} // namespace

void runUpdateCommand(VersionDll* binding, QWidget* parent, const QString& configFolder,
                      const UpdateCommandHooks& hooks) {
    // Both start out empty so that the checks and the release below have defined values even if
    // the request writes nothing.
    VersionEntry* list = nullptr;
    int count = 0;
    // The list is asked for on a worker, which has ended (and written both) once the box returns.
    const BusyRequestOutcome asked = runBusyRequest(
        parent, QCoreApplication::translate("MainWindow", "Checking for updates..."),
        [binding, &list, &count] { return binding->GetVersionList(kAppName, kBrandName, &list, &count); },
        [binding] { binding->CancelRequests(); });
    const int result = asked.result;
    // A cancelled request is not logged as an error, whatever result it returned.
    if (!asked.cancelled && result != 0)
        VLBase_WriteInfo(VLBASE_INFOTYPE_ERROR, "GetVersionList:%u", static_cast<unsigned int>(result));
    // Cancelling is tested first, so its result is never shown as a server failure. After that
    // only VL_SERVER_UNREACHABLE has a box of its own: another error code with an empty list shows
    // "Other versions not available", and the code is found only in the log.
    if (asked.cancelled) {
        // Stopped by the user: nothing to say.
    } else if (result == VL_SERVER_UNREACHABLE) {
        showServerUnreachable(parent);
    } else if (count <= 0 || !list) {
        userPrompts().inform(parent, QMessageBox::Information,
                             QCoreApplication::translate("MainWindow", "tip"),
                             QCoreApplication::translate("MainWindow", "Other versions not available"));
    } else {
        offerFirstEntry(binding, parent, configFolder, list, count, hooks);
    }
    // Reached from every branch, with a null list too. It must stay after offerFirstEntry, which
    // reads the entries' strings while its dialogs run.
    binding->ReleaseVersionList(list, count);
}
