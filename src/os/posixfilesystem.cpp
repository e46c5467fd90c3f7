/*
 * Implements FileSystem over POSIX calls, passing each call's result and errno straight through.
 * The status calls share Filled(), which copies struct stat into FileStatus only on success.
 * Listings wrap a DIR* in PosixFolderEntries, whose closedir also closes the descriptor that
 * fdopendir took. Files are opened for reading without blocking, so opening a FIFO with no writer
 * returns at once.
 */
#include "os/posixfilesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tallowin {

namespace {

// Any type other than regular file, directory or link, such as a device, FIFO or socket, becomes
// Other.
FileKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return FileKind::Directory;
    }
    if (S_ISLNK(mode)) {
        return FileKind::Link;
    }
    return FileKind::Other;
}

// DT_UNKNOWN is kept apart from Other because some file systems leave d_type unset; the kind can
// then be asked with statusAt().
FileKind KindOfEntry(unsigned char type) {
    switch (type) {
        case DT_REG:
            return FileKind::Regular;
        case DT_DIR:
            return FileKind::Directory;
        case DT_LNK:
            return FileKind::Link;
        case DT_UNKNOWN:
            return FileKind::Unknown;
        default:
            return FileKind::Other;
    }
}

// Answers `result` and, when it is 0, fills `status` from `info`.
int Filled(int result, const struct stat& info, FileStatus& status) {
    if (result == 0) {
        status.kind = KindOfMode(info.st_mode);
        // The mask keeps the permission, set-id and sticky bits and drops the type bits: 0100644
        // gives 0644.
        status.mode = unsigned(info.st_mode & 07777);
        status.size = qint64(info.st_size);
        status.device = quint64(info.st_dev);
        status.inode = quint64(info.st_ino);
        status.owner = unsigned(info.st_uid);
        status.group = unsigned(info.st_gid);
    }
    return result;
}

class PosixFolderEntries final : public FolderEntries {
public:
    explicit PosixFolderEntries(DIR* dir) : m_dir(dir) {}
    ~PosixFolderEntries() override { ::closedir(m_dir); }
    PosixFolderEntries(const PosixFolderEntries&) = delete;
    PosixFolderEntries& operator=(const PosixFolderEntries&) = delete;

    int next(FolderEntry& entry) override {
        // Only errno tells the end of the listing from a failure.
        errno = 0;
        const dirent* found = ::readdir(m_dir);
        if (found == nullptr) {
            return errno == 0 ? 0 : -1;
        }
        entry.name = found->d_name;
        entry.kind = KindOfEntry(found->d_type);
        return 1;
    }

    // The descriptor belongs to the DIR, and closedir in the destructor closes it.
    int fd() const override { return ::dirfd(m_dir); }

private:
    DIR* m_dir;
};

}  // namespace

int PosixFileSystem::openForReading(const char* path) {
    // With O_NONBLOCK, a read on an empty pipe fails with EAGAIN instead of waiting.
    return ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

int PosixFileSystem::duplicate(int fd) {
    // Takes the lowest free number from 0 up and sets close-on-exec in the same call, with no gap
    // before it is set.
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

qsizetype PosixFileSystem::read(int fd, char* into, size_t size) {
    return qsizetype(::read(fd, into, size));
}

qint64 PosixFileSystem::seek(int fd, qint64 offset, int whence) {
    return qint64(::lseek(fd, off_t(offset), whence));
}

int PosixFileSystem::waitReadable(int fd, int timeoutMs) {
    pollfd ready{fd, POLLIN, 0};
    const int got = ::poll(&ready, 1, timeoutMs);
    // poll is given one descriptor, so any positive count is 1. Hang-up and error events count
    // too, since poll reports them without being asked. 0 means a timeout and -1 a failure.
    return got > 0 ? 1 : got;
}

int PosixFileSystem::close(int fd) {
    return ::close(fd);
}

int PosixFileSystem::status(int fd, FileStatus& status) {
    struct stat info {};
    return Filled(::fstat(fd, &info), info, status);
}

int PosixFileSystem::pathStatus(const char* path, FileStatus& status) {
    struct stat info {};
    return Filled(::stat(path, &info), info, status);
}

int PosixFileSystem::linkStatus(const char* path, FileStatus& status) {
    struct stat info {};
    return Filled(::lstat(path, &info), info, status);
}

int PosixFileSystem::statusAt(int folderFd, const char* name, FileStatus& status,
                              bool followLinks) {
    struct stat info {};
    return Filled(::fstatat(folderFd, name, &info, followLinks ? 0 : AT_SYMLINK_NOFOLLOW), info,
                  status);
}

int PosixFileSystem::openFolder(const char* path) {
    return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int PosixFileSystem::openFolderAt(int parentFd, const char* name) {
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::unique_ptr<FolderEntries> PosixFileSystem::listFolder(int fd) {
    // On success the DIR owns fd; on failure fd stays open for the caller, as the interface
    // requires.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        return nullptr;
    }
    return std::make_unique<PosixFolderEntries>(dir);
}

int PosixFileSystem::openToOverwrite(const char* path) {
    return ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
}

int PosixFileSystem::createNew(const char* path, unsigned mode) {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
}

int PosixFileSystem::createUnnamed(const char* folder, unsigned mode) {
#ifdef O_TMPFILE
    return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(mode));
#else
    (void)folder;
    (void)mode;
    // EOPNOTSUPP is one of the codes the interface names for a system that cannot make an unnamed
    // file.
    errno = EOPNOTSUPP;
    return -1;
#endif
}

qsizetype PosixFileSystem::write(int fd, const char* bytes, size_t size) {
    return qsizetype(::write(fd, bytes, size));
}

int PosixFileSystem::sync(int fd) {
    return ::fsync(fd);
}

int PosixFileSystem::changeOwner(int fd, unsigned owner, unsigned group) {
    return ::fchown(fd, uid_t(owner), gid_t(group));
}

int PosixFileSystem::changeMode(int fd, unsigned mode) {
    return ::fchmod(fd, mode_t(mode));
}

int PosixFileSystem::exists(const char* path) {
    return ::access(path, F_OK);
}

int PosixFileSystem::mayWrite(const char* path) {
    // AT_EACCESS checks with the effective ids; plain access() would use the real ones.
    return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS);
}

qsizetype PosixFileSystem::readLink(const char* path, char* into, size_t size) {
    // readlink adds no terminating NUL; the result is the byte count, or -1.
    return qsizetype(::readlink(path, into, size));
}

int PosixFileSystem::hardLink(const char* existing, const char* newPath) {
    // AT_SYMLINK_FOLLOW links to the target of a link given as `existing`, not to the link itself.
    return ::linkat(AT_FDCWD, existing, AT_FDCWD, newPath, AT_SYMLINK_FOLLOW);
}

int PosixFileSystem::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int PosixFileSystem::unlink(const char* path) {
    return ::unlink(path);
}

int PosixFileSystem::workingFolder(QByteArray& path) {
    path.resize(4096);
    // The buffer doubles on each ERANGE (4096, 8192, 16384, ...) until the path fits. Any other
    // failure returns -1.
    while (::getcwd(path.data(), size_t(path.size())) == nullptr) {
        if (errno != ERANGE) {
            return -1;
        }
        path.resize(path.size() * 2);
    }
    // Cuts the buffer back to the path's NUL-terminated length.
    path.truncate(qsizetype(std::strlen(path.constData())));
    return 0;
}

FileSystem& SystemFileSystem() {
    // A function-local static: it is built on the first call, and C++ makes that first build safe
    // across threads.
    static PosixFileSystem system;
    return system;
}

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

int PosixFileSystem::resolve(const char* path, QByteArray& resolved) {
    // With a null buffer realpath allocates the result with malloc, so it is released with free
    // after copying.
    char* found = ::realpath(path, nullptr);
    if (found == nullptr) {
        return -1;
    }
    resolved = QByteArray(found);
    std::free(found);
    return 0;
}

}  // namespace tallowin
