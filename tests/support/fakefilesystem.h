#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cerrno>
#include <functional>
#include <mutex>
#include <vector>

#include "os/filesystem.h"
#include "os/posixfilesystem.h"

namespace tallowin::testing {

// A file system that does what the system's own does, except where a test has asked it to
// fail, by path: paths are the system's bytes of the test's path (QFile::encodeName), trailing
// separators ignored. It knows the path of every descriptor it opened, so a file or folder
// opened from its parent's descriptor fails as well as one opened by its path.
//
// Install it with a FileSystemOverride before any reading thread starts. Changes of owner are
// recorded instead of made, so a test can see whom a replaced file was given to without the
// privileges to give it away.
class FakeFileSystem final : public FileSystem {
public:
    struct OwnerChange {
        unsigned owner;
        unsigned group;
        friend bool operator==(const OwnerChange&, const OwnerChange&) = default;
    };

    // Every open of the path (a file to read or write, or a folder) fails with `error`:
    // EACCES for a refused one, ENOENT for one gone since it was listed.
    void refuseOpen(const QString& path, int error = EACCES);
    // Reads of the file give its first `bytes` bytes, then fail with `error`.
    void failReadAfter(const QString& path, qint64 bytes, int error = EIO);
    // The next `times` reads of the file are interrupted by a signal (EINTR) before they read
    // anything.
    void interruptReads(const QString& path, int times);
    // The listing of the folder gives its entries, then fails with `error` instead of ending.
    void failListing(const QString& folder, int error = EIO);
    // Every file written in the folder (a replacement, a file created or overwritten) takes
    // `bytes` bytes, then writes to it fail with ENOSPC.
    void fillDiskAfter(const QString& folder, qint64 bytes);
    // The status of the path says it belongs to these ids.
    void reportOwner(const QString& path, unsigned owner, unsigned group);
    // A change of a file's owner is refused (EPERM), as it is to a process without privilege;
    // a change of its group alone is still allowed.
    void refuseOwnerChange();

    // `call` runs right after every rename that succeeded, as if something happened at that
    // moment (a signal, say).
    void afterRename(std::function<void()> call) { m_afterRename = std::move(call); }

    std::vector<OwnerChange> ownerChanges() const;
    // How many files and folders the fake has open now.
    int openCount() const;

    int openForReading(const char* path) override;
    int duplicate(int fd) override;
    qsizetype read(int fd, char* into, size_t size) override;
    qint64 seek(int fd, qint64 offset, int whence) override;
    int waitReadable(int fd, int timeoutMs) override;
    int close(int fd) override;

    int status(int fd, FileStatus& status) override;
    int pathStatus(const char* path, FileStatus& status) override;
    int linkStatus(const char* path, FileStatus& status) override;
    int statusAt(int folderFd, const char* name, FileStatus& status, bool followLinks) override;

    int openFolder(const char* path) override;
    int openFolderAt(int parentFd, const char* name) override;
    std::unique_ptr<FolderEntries> listFolder(int fd) override;

    int openToOverwrite(const char* path) override;
    int createNew(const char* path, unsigned mode) override;
    int createUnnamed(const char* folder, unsigned mode) override;
    qsizetype write(int fd, const char* bytes, size_t size) override;
    int sync(int fd) override;
    int changeOwner(int fd, unsigned owner, unsigned group) override;
    int changeMode(int fd, unsigned mode) override;

    int exists(const char* path) override;
    int mayWrite(const char* path) override;
    qsizetype readLink(const char* path, char* into, size_t size) override;
    int hardLink(const char* existing, const char* newPath) override;
    int rename(const char* from, const char* to) override;
    int unlink(const char* path) override;
    int workingFolder(QByteArray& path) override;
    int resolve(const char* path, QByteArray& resolved) override;

private:
    class Entries;
    struct Open {
        QByteArray path;
        qint64 read = 0;
        qint64 written = 0;
    };

    static QByteArray Key(QByteArrayView path);
    static QByteArray FolderOf(const QByteArray& path);
    // Fails the open of `path` when asked to: -1 with errno set, else 0.
    int refusal(const QByteArray& path) const;
    // Keeps the path of a descriptor just opened (or passes on the failure).
    int opened(int fd, const QByteArray& path);
    QByteArray pathOf(int fd) const;
    int withOwner(int result, const QByteArray& path, FileStatus& status) const;

    PosixFileSystem m_system;
    mutable std::mutex m_mutex;
    QHash<QByteArray, int> m_refusedOpens;
    QHash<QByteArray, std::pair<qint64, int>> m_failedReads;
    QHash<QByteArray, int> m_interruptedReads;  // interruptions still to come
    std::function<void()> m_afterRename;
    QHash<QByteArray, int> m_failedListings;
    QHash<QByteArray, qint64> m_fullFolders;
    QHash<QByteArray, OwnerChange> m_owners;
    bool m_refuseOwnerChange = false;
    std::vector<OwnerChange> m_ownerChanges;
    QHash<int, Open> m_open;
};

}  // namespace tallowin::testing
