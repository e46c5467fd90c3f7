#include "results/replacingfile.h"

#include "core/paths.h"

#include <QFile>

#include "core/failure.h"

#ifdef _WIN32
#include <QFileInfo>
#include <QSaveFile>
#else
#include <QRandomGenerator>
#include <cerrno>
#include <climits>

#include "os/filesystem.h"
#endif

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

constexpr qsizetype kBufferBytes = qsizetype(256) * 1024;

}  // namespace

ReplacingFile::ReplacingFile(QString path) : m_path(std::move(path)) {}

ReplacingFile::~ReplacingFile() {
    discard();
}

void ReplacingFile::write(QByteArrayView bytes) {
    if (!isOpen()) {
        throw Failure(u"The file "_s + m_path + u" is not open"_s);
    }
    m_buffer.append(bytes);
    if (m_buffer.size() >= kBufferBytes) {
        flush();
    }
}

void ReplacingFile::flush() {
    if (m_buffer.isEmpty()) {
        return;
    }
    writeAll(m_buffer);
    m_buffer.clear();
}

#ifndef _WIN32

namespace {

// As many links as the system follows in one path before it gives up with ELOOP.
constexpr int kMostLinksFollowed = 40;
constexpr int kRandomLetters = 6;

// Where a write to `path` lands: the links it names are followed to the file they end at,
// which may not exist yet. Answers 0 or the errno of the failure.
struct Target {
    QByteArray path;
    bool exists = false;
    FileStatus status;
};

int FindTarget(QByteArray path, Target& target) {
    FileSystem& files = TheFileSystem();
    for (int followed = 0;; ++followed) {
        target.path = path;
        if (files.linkStatus(path.constData(), target.status) != 0) {
            target.exists = false;
            return errno == ENOENT ? 0 : errno;
        }
        target.exists = true;
        if (target.status.kind != FileKind::Link) {
            return 0;
        }
        if (followed == kMostLinksFollowed) {
            return ELOOP;
        }
        char link[PATH_MAX];
        const qsizetype size = files.readLink(path.constData(), link, sizeof link);
        if (size < 0) {
            return errno;
        }
        if (size == qsizetype(sizeof link)) {
            return ENAMETOOLONG;
        }
        const QByteArray linked(link, size);
        const qsizetype slash = path.lastIndexOf('/');
        path = linked.startsWith('/') || slash < 0 ? linked : path.first(slash + 1) + linked;
    }
}

// A hidden name beside `target` that fits in a folder entry however long the target's name
// is: ".", as much of the name as fits (whole characters), "." and random letters.
QByteArray TemporaryName(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.first(slash + 1);
    const QByteArray name = target.sliced(slash + 1);
    qsizetype kept = qMin<qsizetype>(name.size(), NAME_MAX - 2 - kRandomLetters);
    while (kept > 0 && kept < name.size() &&
           (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) {
        --kept;
    }
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray temporary = folder + '.' + name.first(kept) + '.';
    for (int k = 0; k < kRandomLetters; ++k) {
        temporary += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    }
    return temporary;
}

// The folder of `path` as a path of its own ("." for a name alone).
QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.first(slash);
}

// The name by which the system opens the file behind a descriptor again.
QByteArray DescriptorPath(int fd) {
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// True when a file without a name cannot be made in the folder (a file system or a system
// that does not know O_TMPFILE), or could not be named later.
bool CannotMakeUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// A target no one may write to carries the read-only attribute: it is refused to every
// writer, the administrator included, who could otherwise write anything.
int WriteRefusal(const Target& target) {
    if (TheFileSystem().mayWrite(target.path.constData()) != 0) {
        return errno;
    }
    return (target.status.mode & 0222) == 0 ? EACCES : 0;
}

}  // namespace

void ReplacingFile::open() {
    const QString cannotCreate = u"Cannot create the file "_s;
    Target target;
    // A name kept as its bytes is replaced under those bytes, not under a lookalike.
    const QByteArray path = NativePathBytes(m_path).value_or(QByteArray());
    if (path.isEmpty()) {
        fail(cannotCreate, ENOENT);
    }
    if (const int error = FindTarget(path, target); error != 0) {
        fail(cannotCreate, error);
    }
    if (target.path.endsWith('/') || (target.exists && target.status.kind == FileKind::Directory)) {
        fail(cannotCreate, EISDIR);
    }
    m_direct = target.exists && target.status.kind != FileKind::Regular;
    m_replaces = target.exists && !m_direct;
    if (m_replaces) {
        if (const int error = WriteRefusal(target); error != 0) {
            fail(cannotCreate, error);
        }
        m_owner = target.status.owner;
        m_group = target.status.group;
        m_mode = target.status.mode;
    }
    m_target = target.path;
    if (m_direct) {
        m_fd = TheFileSystem().openToOverwrite(m_target.constData());
        if (m_fd < 0) {
            fail(cannotCreate, errno);
        }
    } else {
        // Until its mode is set, a replacement is private: it may hold what only the
        // target's owner may read. A new file gets what the folder and umask give any file.
        const int error = openTemporary(m_replaces ? 0600 : 0666);
        if (error != 0) {
            fail(cannotCreate, error);
        }
    }
    m_buffer.reserve(kBufferBytes);
}

// The replacement is made without a name where the system allows, so that nothing is left
// of it however the program ends (a kill included); it is named only in commit(), right
// before the rename. Otherwise it gets a hidden name beside the target. Answers 0 or errno.
int ReplacingFile::openTemporary(unsigned mode) {
    FileSystem& files = TheFileSystem();
    m_fd = files.createUnnamed(FolderOf(m_target).constData(), mode);
    if (m_fd >= 0) {
        if (files.exists(DescriptorPath(m_fd).constData()) == 0) {
            m_unnamed = true;
            return 0;
        }
        files.close(std::exchange(m_fd, -1));
    } else if (!CannotMakeUnnamedFiles(errno)) {
        return errno;
    }
    for (int tries = 0; tries < 100; ++tries) {
        m_temporary = TemporaryName(m_target);
        m_fd = files.createNew(m_temporary.constData(), mode);
        if (m_fd >= 0 || errno != EEXIST) {
            break;
        }
    }
    if (m_fd < 0) {
        const int error = errno;
        m_temporary.clear();
        return error;
    }
    return 0;
}

// Gives the unnamed replacement its hidden name beside the target. Answers 0 or errno.
int ReplacingFile::nameTemporary() {
    const QByteArray descriptor = DescriptorPath(m_fd);
    for (int tries = 0; tries < 100; ++tries) {
        m_temporary = TemporaryName(m_target);
        if (TheFileSystem().hardLink(descriptor.constData(), m_temporary.constData()) == 0) {
            m_unnamed = false;
            return 0;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    const int error = errno;
    m_temporary.clear();
    return error;
}

bool ReplacingFile::isOpen() const {
    return m_fd >= 0;
}

QString ReplacingFile::temporaryPath() const {
    return PathFromNativeBytes(m_unnamed ? DescriptorPath(m_fd) : m_temporary);
}

void ReplacingFile::writeAll(QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const qsizetype written = TheFileSystem().write(m_fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(u"Cannot write to the file "_s, errno);
        }
        data += written;
        left -= written;
    }
}

// The owner first, since giving a file away clears its set-id bits. A process that may not
// give the file to its owner gives it the group where it can and keeps it otherwise, as it
// keeps any file it creates; a mode the system will not set leaves the file private.
void ReplacingFile::keepOwnerAndMode() {
    FileSystem& files = TheFileSystem();
    if (files.changeOwner(m_fd, m_owner, m_group) != 0) {
        (void)files.changeOwner(m_fd, FileSystem::kKeepId, m_group);
    }
    (void)files.changeMode(m_fd, m_mode);
}

void ReplacingFile::commit() {
    if (!isOpen()) {
        throw Failure(u"The file "_s + m_path + u" is not open"_s);
    }
    flush();
    if (!m_direct) {
        if (m_replaces) {
            keepOwnerAndMode();
        }
        if (TheFileSystem().sync(m_fd) != 0) {
            fail(u"Cannot write to the file "_s, errno);
        }
        if (m_unnamed) {
            if (const int error = nameTemporary(); error != 0) {
                fail(u"Cannot replace the file "_s, error);
            }
        }
    }
    const int fd = std::exchange(m_fd, -1);
    if (TheFileSystem().close(fd) != 0 && errno != EINTR) {
        fail(u"Cannot write to the file "_s, errno);
    }
    if (!m_direct && TheFileSystem().rename(m_temporary.constData(), m_target.constData()) != 0) {
        fail(u"Cannot replace the file "_s, errno);
    }
    m_temporary.clear();
}

void ReplacingFile::discard() {
    if (m_fd >= 0) {
        TheFileSystem().close(std::exchange(m_fd, -1));  // an unnamed replacement ends here
    }
    m_unnamed = false;
    if (!m_temporary.isEmpty()) {
        TheFileSystem().unlink(m_temporary.constData());
        m_temporary.clear();
    }
    m_buffer.clear();
}

void ReplacingFile::fail(const QString& what, int error) const {
    throw Failure(what + ShownPath(m_path) + u": "_s + ErrnoText(error));
}

#else

namespace {

// True for an existing target (after following links) that is neither a regular file nor
// a folder: such a target cannot be replaced by renaming a file over it.
bool IsSpecialFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

}  // namespace

void ReplacingFile::open() {
    m_direct = IsSpecialFile(m_path);
    if (m_direct) {
        m_file = std::make_unique<QFile>(m_path);
    } else {
        m_file = std::make_unique<QSaveFile>(m_path);
    }
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString reason = m_file->errorString();
        m_file.reset();
        throw Failure(u"Cannot create the file "_s + m_path + u": "_s + reason);
    }
    m_buffer.reserve(kBufferBytes);
}

bool ReplacingFile::isOpen() const {
    return m_file != nullptr;
}

QString ReplacingFile::temporaryPath() const {
    return {};
}

void ReplacingFile::writeAll(QByteArrayView bytes) {
    if (m_file->write(bytes.data(), bytes.size()) != bytes.size()) {
        fail(u"Cannot write to the file "_s);
    }
}

void ReplacingFile::commit() {
    if (!m_file) {
        throw Failure(u"The file "_s + m_path + u" is not open"_s);
    }
    flush();
    if (m_direct) {
        if (!m_file->flush()) {
            fail(u"Cannot write to the file "_s);
        }
        m_file->close();
    } else if (!static_cast<QSaveFile&>(*m_file).commit()) {
        fail(u"Cannot replace the file "_s);
    }
    m_file.reset();
}

void ReplacingFile::discard() {
    if (!m_file) {
        return;
    }
    if (!m_direct) {
        static_cast<QSaveFile&>(*m_file).cancelWriting();
    }
    m_file.reset();  // a QSaveFile removes its temporary file when it is not committed
    m_buffer.clear();
}

void ReplacingFile::fail(const QString& what) const {
    const QString reason = m_file->errorString();
    throw Failure(what + m_path + u": "_s + reason);
}

#endif

}  // namespace tallowin
