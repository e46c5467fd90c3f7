/*
 * Creates and removes test files in a QTemporaryDir, either through Qt paths or, for names given
 * as raw bytes, through directory descriptors. writeNamed flags the folder, so the destructor
 * empties it by descriptors before QTemporaryDir removes what is left. A failure to create, write
 * or read throws std::runtime_error.
 */
#include "support/testfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "core/paths.h"

namespace tallowin::testing {

TempFolder::TempFolder() {
    if (!m_dir.isValid()) {
        throw std::runtime_error("cannot create a temporary folder");
    }
}

QString TempFolder::write(const QString& relativePath, const QByteArray& bytes) const {
    const QString full = m_dir.filePath(relativePath);
    // The result of mkpath is not checked; a folder that cannot be made shows up as the open
    // failure below.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write a test file");
    }
    return full;
}

namespace {

// Removes everything inside the folder open as `fd`, going down by descriptors so neither odd
// names nor long paths stop it.
void RemoveContents(int fd) {
    // On success the DIR owns fd and closedir closes it; on failure it is closed here.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        struct stat info {};
        // Links are not followed, so a link to a folder is unlinked rather than emptied; a real
        // folder is set to 0700 first so that one without read or search permission can still be
        // opened and emptied.
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(info.st_mode)) {
            ::fchmodat(::dirfd(dir), entry->d_name, 0700, 0);
            const int child = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY);
            if (child >= 0) {
                RemoveContents(child);
            }
            ::unlinkat(::dirfd(dir), entry->d_name, AT_REMOVEDIR);
        } else {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

}  // namespace

TempFolder::~TempFolder() {
    // Member destructors run after this body, so QTemporaryDir's own removal then finds the top
    // folder already emptied.
    if (m_madeNamed) {
        const int fd = ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            RemoveContents(fd);
        }
    }
}

QString TempFolder::writeNamed(const QByteArray& relativeBytes, const QByteArray& bytes) {
    // Set before anything is made, so whatever a failed call leaves behind is still removed.
    m_madeNamed = true;
    int fd = ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_DIRECTORY);
    const QList<QByteArray> parts = relativeBytes.split('/');
    // Each part but the last is made as a folder (one that exists already is fine) and opened from
    // the one above it: for "a/b/c.txt", a and b are made and c.txt is created inside b. A failed
    // open sets fd to -1, which ends the loop and leads to the throw.
    for (qsizetype i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
        ::mkdirat(fd, parts[i].constData(), 0755);
        const int next = ::openat(fd, parts[i].constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    const int file =
        fd < 0 ? -1 : ::openat(fd, parts.last().constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    const bool written =
        file >= 0 && ::write(file, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (file >= 0) {
        ::close(file);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (!written) {
        throw std::runtime_error("cannot write a test file");
    }
    return PathFromNativeBytes(QFile::encodeName(path()) + '/' + relativeBytes);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read a test file");
    }
    return file.readAll();
}

}  // namespace tallowin::testing
