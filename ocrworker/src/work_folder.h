// A private folder beside the file being recognised, holding the document and the recognition
// library's temporary files while they are written. It goes with everything in it when the object
// goes, and also when the worker is ended by a signal: the handlers find it through descriptors
// opened beforehand and remove it with system calls alone, which is all a signal handler may use.
#pragma once

#include <string>
#include <vector>

namespace vl::ocrworker {

class WorkFolder {
public:
    // Creates a new folder ".vlocr.XXXXXX" (mode 0700) in `folder` (empty: the current one); ok()
    // tells whether that worked. One work folder exists at a time.
    explicit WorkFolder(const std::string& folder);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool ok() const { return fd_ >= 0; }
    // The folder's path, ending in '/'.
    const std::string& path() const { return path_; }

    // Installs, once, a handler for every signal that ends the process by default and still has its
    // default action (one the starter ignores stays ignored; SIGKILL and SIGSTOP take no handler): it
    // removes the work folder, then lets the signal end the process as it would have.
    static void removeOnTerminatingSignals();

private:
    void create(const std::string& parent, std::vector<char>& created);

    std::string path_;
    std::string name_;
    int parentFd_ = -1;
    int fd_ = -1;
};

} // namespace vl::ocrworker
