#include "filelist/fileattributes.h"

#include "core/paths.h"
#include "os/filesystem.h"

namespace tallowin {

namespace {

QChar NativeSeparator() {
    return Separator(NativePathStyle());
}

// The name a bare name or a path ends with, ignoring trailing separators.
QStringView LastName(QStringView path) {
    while (path.size() > 1 && path.endsWith(NativeSeparator())) {
        path.chop(1);
    }
    const qsizetype last = path.lastIndexOf(NativeSeparator());
    return last < 0 ? path : path.sliced(last + 1);
}

// The owner's write permission bit.
constexpr unsigned kOwnerMayWrite = 0200;

}  // namespace

int AttributesFrom(QStringView path, const FileStatus& target, bool isLink) {
    int attributes = 0;
    if (target.kind == FileKind::Directory) {
        attributes |= FileAttribute::Directory;
    }
    if ((target.mode & kOwnerMayWrite) == 0) {
        attributes |= FileAttribute::ReadOnly;
    }
    if (LastName(path).startsWith(u'.')) {
        attributes |= FileAttribute::Hidden;
    }
    if (isLink) {
        attributes |= FileAttribute::ReparsePoint;
    }
    return attributes;
}

std::optional<int> FileAttributes(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // A trailing separator would make lstat look through a link.
    QString plain = path;
    while (plain.size() > 1 && plain.endsWith(NativeSeparator())) {
        plain.chop(1);
    }
    const std::optional<QByteArray> native = NativePathBytes(plain);
    FileSystem& files = TheFileSystem();
    FileStatus own;
    if (!native || files.linkStatus(native->constData(), own) != 0) {
        return std::nullopt;
    }
    const bool isLink = own.kind == FileKind::Link;
    FileStatus target = own;
    if (isLink && files.pathStatus(native->constData(), target) != 0) {
        target = own;  // a dangling link is still a link
    }
    return AttributesFrom(path, target, isLink);
}

bool IsDirectory(const QString& path) {
    const std::optional<int> attributes = FileAttributes(path);
    return attributes && (*attributes & FileAttribute::Directory) != 0;
}

}  // namespace tallowin
