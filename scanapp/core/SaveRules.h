// How pages reach files outside the scan: the one table from result code to message, writing one
// page as an image file or as a text-recognised document, and rewriting a page in place.
#pragma once

#include "VLImgFmt.h"

#include <QString>

#include <atomic>
#include <functional>
#include <string>

namespace vl {
class AtomicFile;
}

// The results of a write whose folder is the cause, as the image file library answers them too: the
// folder does not exist, or it may not be written (its permissions, a read-only disk).
constexpr int kFolderMissing = 15;
constexpr int kFolderReadOnly = 16;
// The result of a write that must not replace a file when a file has taken its name meanwhile.
constexpr int kFileExists = 0x5001;
// The result of a write that would replace a file the user may not write (read-only, or another
// user's): the file is left as it is.
constexpr int kNoWritePermission = 0x5008;
// The result of a write that would replace a file with other names (hard links): those names would
// keep the old content, so the file is left as it is.
constexpr int kHardLinked = 0x5009;

// The message of a result code of the base, image file and image processing libraries, translated
// in the context "MainWindow"; "Failed" for any code without a message of its own.
QString errorText(int code);

// The result code of a failed file operation by its errno: 12 for a full disk, 13 for a name too
// long, kFileExists, kHardLinked, else 4.
int resultOfErrno(int error);
// The same for a failed creation or naming of a file in a folder, where the folder is the cause:
// kFolderMissing when it is missing, kFolderReadOnly when it may not be written (its
// permissions, a read-only disk), else as resultOfErrno.
int resultOfWriteErrno(int error);

// Names a new file may take, offered in turn; an empty name ends the offers.
using NameOffers = std::function<QString()>;
// Writes a file to the path it is given: 0 or the code of the failure.
using FileWrite = std::function<int(const std::string& path)>;

// Gives a finished temporary file the first offered name that no file has, never replacing one
// (the check and the claim are one step). 0 with the name in *claimed; kFileExists when the offers
// ran out; else the code of the failure, the temporary file then gone.
int claimOfferedName(vl::AtomicFile& file, const NameOffers& offers, QString* claimed);

// Writes a new file: `write` fills a temporary file beside the first offered name (with its suffix,
// for writers that choose the format by it), which then takes the first offered name that no file
// has. Nothing that exists is replaced; a failed write leaves nothing behind.
int writeNewFile(const NameOffers& offers, const FileWrite& write, QString* claimed);

// Writes the file at `target`: over an existing file only when `mayReplace` (the user agreed) and
// replaceRefusal allows it (its code otherwise), else as a new file that never replaces what has
// taken the name (kFileExists then).
int writeFileAs(const QString& target, bool mayReplace, const FileWrite& write);

// The one rule for replacing a user's existing file (Save, auto-save, rotating files, replacing
// exports): 0 when it may be replaced, kNoWritePermission when the user may not write it,
// kHardLinked when it has other names. A missing file may be written; a symbolic link is judged by
// the file it leads to, which is the one replaced.
int replaceRefusal(const QString& path);

// Probes whether a new file can be made inside `folder` (created first when missing): 0, or the
// code of the failure (12 for a full disk). The probe is removed again; nothing else is touched.
int probeFolderWritable(const QString& folder);

// Writes the image to path (8-bit): as an image file by the path's suffix, or, with ocr, as the
// recognised document (.pdf, .ofd, .rtf). The result code of the writer or the recognition.
int saveOrOcrImage(VLImage image, const VLImgFmtSaveInfo* info, bool ocr, const char* path);
// The same; the recognition ends within a word once `stop` is set, writing nothing
// (kRecognitionStopped, DocumentRecognition.h).
int saveOrOcrImage(VLImage image, const VLImgFmtSaveInfo* info, bool ocr, const char* path,
                   const std::atomic<bool>* stop);

// Saves a page over the file it came from (a file outside the cache folder). A TIFF keeps the
// compression of its first page (LZW when the file cannot be read, or when the compression cannot
// hold the page's pixel type any more) and gets the page's resolution in dots per inch; any other
// format is written with the library's defaults. The file is replaced atomically; a file that
// replaceRefusal keeps is left as it is (its code). 0 or the code of the failure.
int saveImageInPlace(VLImage image, const QString& path);

// Whether the file holds a PDF or OFD document (by its content): such a file is never written over
// with a picture of one of its pages.
bool isDocumentFile(const QString& path);
