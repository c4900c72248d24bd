// VLOCR: recognises the text of every page of the file named by "-filePath=" and replaces the file by
// the recognised document (its format by the file's suffix). Prints nothing; exit code 0 when the
// document was written, -1 otherwise.
#include "ocr_worker.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    return vl::ocrworker::recogniseFile(vl::ocrworker::filePathArgument(arguments));
}
