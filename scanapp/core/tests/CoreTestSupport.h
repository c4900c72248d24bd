// What the tests of the application's core share: pages made in memory, files read back.
#pragma once

#include "VLBase.h"
#include "vl_image_ptr.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using ImagePtr = vl::ImagePtr;

class ScanPageWriter;

// A white page of the pixel type (1 black and white, 2 grey, 3 BGR colour) at 200 dpi; with ink, a
// black block fills its middle ninth so that the blank check sees text.
ImagePtr makePage(int pixelType, uint32_t width, uint32_t height, bool ink = false);

// Writes colour pages of widths 101, 102, ... (height 120, with ink) through the page writer from a
// thread of their own, as the transfer thread does, and waits until they are written.
void writePagesThrough(ScanPageWriter& writer, int count);

// A new private folder under the test's TMPDIR, with its final separator (empty when none can be made).
QString newFolder();

// The files of a folder and its sub-folders, relative to it, sorted.
std::vector<std::string> filesUnder(const QString& folder);

std::string readFileBytes(const QString& path);
void writeFileBytes(const QString& path, const std::string& bytes);

// Width of every page of an image file, in page order (empty when it cannot be read).
std::vector<uint32_t> pageWidths(const QString& path);
// The pixel type of the file's first page as loaded (0 when unreadable).
int firstPageType(const QString& path);
// The compression tag of a TIFF file's first page (0 when it is no TIFF).
int tiffCompression(const QString& path);
// Whether every quantisation table of a JPEG file holds only 1s, as quality 100 writes them
// (read from the file's DQT segments by the JPEG format's own layout).
bool jpegHasQuality100Tables(const std::string& bytes);

// Processes the thread's events until the condition holds or the time (in milliseconds) has passed;
// answers the condition's last value.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = 60000);
