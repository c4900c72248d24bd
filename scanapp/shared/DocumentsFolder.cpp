/*
 * Gives file choosers a starting folder: the one remembered for their kind, else the documents
 * folder, else the home folder. The remembered folders sit in one table shared by all callers and
 * guarded by a mutex.
 */
#include "DocumentsFolder.h"

#include "ConfigAccess.h"
#include "TextBuffer.h"

#include <VLBase.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>

std::string documentsFolderBytes() {
    return readGrowingBuffer([](char* buffer, unsigned int length) {
        return VLBase_GetDocumentsPath(buffer, length) == 0 ? FitResult::Fits : FitResult::TooSmall;
    });
}

QString chooserStartFolder() {
    const QString documents = QString::fromStdString(ansiToUtf8(documentsFolderBytes()));
    // The folder may be named but not exist on disk, so it is checked before it is offered.
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

namespace {

struct ChooserFolders {
    std::mutex mutex;
    QHash<QString, QString> byKind;
};

ChooserFolders& chooserFolders() {
    // Built on first use; the language makes this initialisation safe when several threads arrive
    // at once.
    static ChooserFolders folders;
    return folders;
}

} // namespace

QString chooserFolder(const QString& kind) {
    {
        ChooserFolders& folders = chooserFolders();
        std::lock_guard<std::mutex> lock(folders.mutex);
        const QString folder = folders.byKind.value(kind);
        // A remembered folder deleted since then is passed over, but its entry stays and counts
        // again if the folder returns.
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    }
    return chooserStartFolder();
}

void rememberChooserFolder(const QString& kind, const QString& folder) {
    // An empty folder leaves the earlier entry for this kind in place.
    if (folder.isEmpty()) return;
    ChooserFolders& folders = chooserFolders();
    std::lock_guard<std::mutex> lock(folders.mutex);
    folders.byKind.insert(kind, folder);
}
