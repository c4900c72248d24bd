// A folder of the program's own inside a user's folder (a batch journal, the temporaries of an
// export): made private to the user under a name no file has, and from then on used only through a
// descriptor opened without following links, so that whatever takes its path meanwhile (a link, a
// folder of the user's) is never written, read or emptied. The one way the program writes, reads,
// lists and removes the files of such a folder. A library that opens files by name reaches them
// through inside(), a path through the descriptor.
//
// Threads: one folder belongs to one thread at a time.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

#include <sys/stat.h>

class PrivateFolder {
public:
    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // A fresh name "<stem><six random letters and digits>" for make().
    static QString freshName(const QString& stem);
    // Makes the folder `name` (0700) in the folder `parent` (a path) and opens it; not ok() with
    // errno set when it cannot be made (EEXIST: the name is taken).
    static PrivateFolder make(const QString& parent, const QString& name);
    // Opens the folder `name` inside the open folder `parentFd` without following a link (ELOOP or
    // ENOTDIR then); `parent` is its path, for texts.
    static PrivateFolder open(int parentFd, const QString& parent, const QString& name);

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int parentFd() const { return parentFd_; }
    // The folder holding it, ending in "/", and its name there.
    const QString& parent() const { return parent_; }
    const QString& name() const { return name_; }
    // Its path as made or opened, ending in "/" (for texts and records).
    QString path() const { return parent_ + name_ + QLatin1Char('/'); }
    // A path to its file `file` that goes through the descriptor (for libraries that open by name),
    // or to the folder itself for an empty `file`; inside() of the folder ends in "/".
    QString inside(const QString& file = QString()) const;

    // Takes the folder's own exclusive lock (flock on the folder); false when another process holds
    // it (EWOULDBLOCK) or the file system cannot lock folders (errno says).
    bool lock();

    // A new file, never over one: false with errno when it cannot be written whole.
    bool writeNew(const char* file, const QByteArray& bytes);
    // Writes the file whole under a temporary name in the folder, synced, then renames it over `file`.
    bool replace(const char* file, const QByteArray& bytes);
    // At most `limit` bytes of the regular file (never through a link); false when it cannot be read.
    bool read(const char* file, QByteArray* bytes, qint64 limit = 1 << 16) const;
    // The entry's own information (a link as a link); false when there is none.
    bool stat(const char* file, struct stat* info) const;
    bool has(const char* file) const;
    // The names in the folder, without "." and "..".
    std::vector<std::string> names() const;
    bool remove(const char* file);
    // Removes the folder itself from its parent once it is empty; false when it is not (or gone).
    bool removeWhenEmpty();

private:
    PrivateFolder(int fd, int parentFd, QString parent, QString name);
    void close();

    int fd_ = -1;
    int parentFd_ = -1;
    QString parent_;
    QString name_;
};

// Moves the file `from` of the folder `fromFd` to the name `to` in the folder `toFd` only while no
// file has that name (renameat2 without replacing, else a hard link and the old name's removal):
// false with errno EEXIST when the name is taken.
bool moveWithoutReplacingAt(int fromFd, const std::string& from, int toFd, const std::string& to);
