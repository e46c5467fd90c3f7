/*
 * Declares the file system that SystemFileSystem() returns, overriding each FileSystem call with
 * its C library counterpart. It holds no state, so one static instance serves every caller, and
 * each failure keeps the errno the underlying call set.
 */
#pragma once

#include "os/filesystem.h"

namespace tallowin {

// The file system over the C library's calls. Every call retries nothing: an EINTR reaches
// the caller, as it would from the call itself.
class PosixFileSystem final : public FileSystem {
public:
    int openForReading(const char* path) override;
    int duplicate(int fd) override;
    qsizetype read(int fd, char* into, size_t size) override;
    qint64 seek(int fd, qint64 offset, int whence) override;
    // Answers 1 for any positive poll result, hang-up and error events included, so a pipe whose
    // writer has closed counts as readable.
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
    // Fails with EOPNOTSUPP where the C library has no O_TMPFILE.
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
    // Grows its buffer from 4096 bytes until getcwd fits.
    int workingFolder(QByteArray& path) override;
    int resolve(const char* path, QByteArray& resolved) override;
};

}  // namespace tallowin
