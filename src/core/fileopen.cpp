#include "core/fileopen.h"

#include <unistd.h>

#include <cerrno>

#include "core/failure.h"
#include "core/paths.h"
#include "os/filesystem.h"

using namespace Qt::StringLiterals;

namespace tallowin {

QString DescribeFileError(int error, const QString& exactPath) {
    const QString path = ShownPath(exactPath);
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return kFileNotFoundText + u": "_s + path;
        case EACCES:
        case EPERM:
            return u"Permission denied: "_s + path;
        case EISDIR:
            return u"Is a folder, not a file: "_s + path;
        default:
            return ErrnoText(error) + u": "_s + path;
    }
}

namespace {

// A pipe or a terminal as much as a file: it is read as it comes, to its end.
File OpenStandardInput(const QString& path, qint64* size) {
    File file(TheFileSystem().duplicate(STDIN_FILENO));
    if (file.descriptor() < 0) {
        throw Failure(DescribeFileError(errno, path));
    }
    if (size != nullptr) {
        *size = 0;
    }
    return file;
}

}  // namespace

File OpenRegularFile(const QString& path, qint64* size) {
    if (IsStandardInput(path)) {
        return OpenStandardInput(path, size);
    }
    if (path.isEmpty()) {
        throw Failure(kFileNotFoundText + u": (empty path)"_s);
    }
    const std::optional<QByteArray> nativePath = NativePathBytes(path);
    if (!nativePath) {
        throw Failure(DescribeUnnamablePath(path));
    }
    // The open does not wait for a FIFO's writer; such paths are refused below.
    File file(TheFileSystem().openForReading(nativePath->constData()));
    if (file.descriptor() < 0) {
        throw Failure(DescribeFileError(errno, path));
    }
    FileStatus info;
    if (file.status(info) != 0) {
        throw Failure(DescribeFileError(errno, path));
    }
    if (info.kind == FileKind::Directory) {
        throw Failure(DescribeFileError(EISDIR, path));
    }
    if (info.kind != FileKind::Regular) {
        throw Failure(u"Not a regular file (a device or pipe): "_s + ShownPath(path));
    }
    if (size != nullptr) {
        *size = info.size;
    }
    return file;
}

bool ReadsAsTheyCome(const QString& path, const File& file) {
    FileStatus info;
    return IsStandardInput(path) && file.status(info) == 0 && info.kind != FileKind::Regular;
}

QByteArray ReadFileBytes(const QString& path) {
    qint64 size = 0;
    File file = OpenRegularFile(path, &size);
    const bool waits = ReadsAsTheyCome(path, file);
    QByteArray bytes;
    // One byte more than the file has, so the end shows without growing the buffer.
    bytes.resize(qsizetype(size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file may have grown since it was measured.
            bytes.resize(bytes.size() + qMax<qsizetype>(65536, bytes.size() / 4));
        }
        if (waits && !file.waitUntilReadable()) {
            break;
        }
        const qsizetype got = file.read(bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            throw Failure(DescribeFileError(errno, path));
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

}  // namespace tallowin
