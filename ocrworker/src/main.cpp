// VLOCR: recognises the text of every page of the file named by "-filePath=" and replaces the file by
// the recognised document (its format by the file's suffix). With "-timeLimit=<seconds>" it ends
// itself after that long (as a signal ends it), whoever else looks after it. Prints nothing; exit code 0 when
// the document was written, -1 otherwise (the file then stays as it is, as when a page cannot be loaded or
// the file changed during recognition). Ended by a signal, it leaves no temporary file behind.
#include "ocr_worker.h"
#include "work_folder.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    // A batch scan starts one worker per file, several at once. The recognition engine's OpenMP threads
    // spin while they wait, and so many of them on too few cores slow every worker to a crawl; each
    // worker therefore recognises on one thread. The limit is read as the process starts, so the worker
    // starts itself again with it (and carries on as it is should that fail).
    if (!std::getenv("OMP_THREAD_LIMIT") && ::setenv("OMP_THREAD_LIMIT", "1", 1) == 0)
        ::execv("/proc/self/exe", argv);
    vl::ocrworker::WorkFolder::removeOnTerminatingSignals();
    const std::vector<std::string> arguments(argv, argv + argc);
    // SIGALRM ends it as any terminating signal does: its work folder goes, the file stays.
    if (const unsigned int limit = vl::ocrworker::timeLimitArgument(arguments); limit > 0) ::alarm(limit);
    return vl::ocrworker::recogniseFile(vl::ocrworker::filePathArgument(arguments));
}
