// How pages reach files outside the scan: the one table from result code to message, writing one
// page as an image file or as a text-recognised document, and rewriting a page in place.
#pragma once

#include "VLImgFmt.h"

#include <QString>

// The message of a result code of the base, image file and image processing libraries, translated
// in the context "MainWindow"; "Failed" for any code without a message of its own.
QString errorText(int code);

// Writes the image to path (8-bit): as an image file by the path's suffix, or, with ocr, as the
// recognised document (.pdf, .ofd, .rtf). The result code of the writer or the recognition.
int saveOrOcrImage(VLImage image, const VLImgFmtSaveInfo* info, bool ocr, const char* path);

// Saves a page over the file it came from (a file outside the cache folder). A TIFF keeps the
// compression of its first page (LZW when the file cannot be read, or when the compression cannot
// hold the page's pixel type any more) and gets the page's resolution in dots per inch; any other
// format is written with the library's defaults. The file is replaced atomically. 0 or the code of
// the failure.
int saveImageInPlace(VLImage image, const QString& path);
