// The text-recognition worker: one image file recognised and replaced by the recognised document.
#pragma once

#include <string>
#include <vector>

namespace vl::ocrworker {

// The path of the last argument after the program name that begins with "-filePath="; empty without one.
std::string filePathArgument(const std::vector<std::string>& arguments);

// The seconds of "-timeLimit=" (the last such argument): how long the worker may run before it ends
// itself, as it does when its starter is gone and nobody ends it. 0 (no limit) without one, or for
// a value that is not a whole number of seconds.
unsigned int timeLimitArgument(const std::vector<std::string>& arguments);

// Recognises every page of the file and writes the document over it: 0 when written, -1 otherwise.
// The file is replaced only by a complete document of all its pages, and only while it is still the
// file that was read (the same file, size and modification time); on any failure (a page that does
// not load, a file changed during recognition included) it stays as it is.
int recogniseFile(const std::string& path);

} // namespace vl::ocrworker
