#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <memory>

namespace tallowin {

// What a status or a folder entry says a name is. A folder entry may not know (Unknown); a
// status always does.
enum class FileKind { Unknown, Regular, Directory, Link, Other };

// The part of a file's status this program reads.
struct FileStatus {
    FileKind kind = FileKind::Unknown;
    unsigned mode = 0;  // the permission bits, set-id bits included (07777)
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
    unsigned owner = 0;
    unsigned group = 0;
};

struct FolderEntry {
    const char* name = nullptr;  // valid until the next entry is asked for
    FileKind kind = FileKind::Unknown;
};

// The entries of an open folder, "." and ".." included, in the order the system gives them.
class FolderEntries {
public:
    virtual ~FolderEntries() = default;
    // 1 with the next entry, 0 at the end, -1 with errno set when the listing failed.
    virtual int next(FolderEntry& entry) = 0;
    // The folder's descriptor, owned by the listing, for looking at an entry by its name.
    virtual int fd() const = 0;
};

// The calls the readers, the folder scan and the export writer make to the file system. Each
// answers as the system call it stands for does: -1 (or nothing) with errno set on failure.
// Descriptors are the system's, closed by close(). One virtual call per read or per entry,
// never per byte, so the gigabyte inputs pay nothing for the indirection.
class FileSystem {
public:
    // Passed to changeOwner() for an id to leave as it is.
    static constexpr unsigned kKeepId = ~0u;

    virtual ~FileSystem() = default;

    // Reading. A file is opened without waiting (a FIFO does not block the open).
    virtual int openForReading(const char* path) = 0;
    // A second descriptor of the same open file, closed on exec like every other.
    virtual int duplicate(int fd) = 0;
    virtual qsizetype read(int fd, char* into, size_t size) = 0;
    // Moves the read position as lseek() does, answering the new one (-1 with errno set).
    virtual qint64 seek(int fd, qint64 offset, int whence) = 0;
    // Waits up to `timeoutMs` (0: not at all) for `fd` to have bytes or reach its end:
    // 1 when it has, 0 when the time ran out, -1 with errno set.
    virtual int waitReadable(int fd, int timeoutMs) = 0;
    virtual int close(int fd) = 0;

    // Status: of an open file, of a path (links followed), of a path itself (a link as a
    // link), and of a name in an open folder.
    virtual int status(int fd, FileStatus& status) = 0;
    virtual int pathStatus(const char* path, FileStatus& status) = 0;
    virtual int linkStatus(const char* path, FileStatus& status) = 0;
    virtual int statusAt(int folderFd, const char* name, FileStatus& status, bool followLinks) = 0;

    // Folders: opened by path or by name in an open parent, then listed. listFolder() takes
    // over `fd` when it succeeds and leaves it open when it fails.
    virtual int openFolder(const char* path) = 0;
    virtual int openFolderAt(int parentFd, const char* name) = 0;
    virtual std::unique_ptr<FolderEntries> listFolder(int fd) = 0;

    // Writing. openToOverwrite() empties an existing file (or opens a device or FIFO);
    // createNew() refuses a name that exists (EEXIST); createUnnamed() makes a file without a
    // name in `folder`, or fails with EOPNOTSUPP, EISDIR or EINVAL where the system cannot.
    virtual int openToOverwrite(const char* path) = 0;
    virtual int createNew(const char* path, unsigned mode) = 0;
    virtual int createUnnamed(const char* folder, unsigned mode) = 0;
    virtual qsizetype write(int fd, const char* bytes, size_t size) = 0;
    virtual int sync(int fd) = 0;
    virtual int changeOwner(int fd, unsigned owner, unsigned group) = 0;
    virtual int changeMode(int fd, unsigned mode) = 0;

    // Names. exists() and mayWrite() answer 0 when true; mayWrite() asks for this process's
    // effective ids. hardLink() follows a link it is given as `existing`.
    virtual int exists(const char* path) = 0;
    virtual int mayWrite(const char* path) = 0;
    virtual qsizetype readLink(const char* path, char* into, size_t size) = 0;
    virtual int hardLink(const char* existing, const char* newPath) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    virtual int unlink(const char* path) = 0;

    // The process's working folder, as the system names it.
    virtual int workingFolder(QByteArray& path) = 0;
    // The absolute path of an existing `path` with every link, "." and ".." resolved, as
    // realpath() gives it.
    virtual int resolve(const char* path, QByteArray& resolved) = 0;
};

// The file system every reader, scan and writer uses: the system's own unless a
// FileSystemOverride is in place.
FileSystem& TheFileSystem();

// The system's own file system, whatever override is in place.
FileSystem& SystemFileSystem();

// Puts `replacement` in place of the file system for as long as it lives, and the previous
// one back after. The switch is not synchronised: make it before any thread that reads,
// lists or writes files starts, and end it after they have all ended.
class FileSystemOverride final {
public:
    explicit FileSystemOverride(FileSystem& replacement);
    ~FileSystemOverride();
    FileSystemOverride(const FileSystemOverride&) = delete;
    FileSystemOverride& operator=(const FileSystemOverride&) = delete;

private:
    FileSystem* m_previous;
};

// The system's description of an errno value ("No such file or directory").
QString ErrnoText(int error);

}  // namespace tallowin
