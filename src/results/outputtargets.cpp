/*
 * Decides whether a path the user saves to is one of the input files. FileIdentity::of identifies
 * an existing file by its device and inode. A missing file is identified by an absolute path whose
 * deepest existing folder is resolved by the system. InputWrittenBy looks up the target first and
 * compares it against each input that is not standard input.
 */
#include "results/outputtargets.h"

#include "core/paths.h"
#include "os/filesystem.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// The absolute path of a file that does not exist: its nearest existing folder resolved by the
// system, then the rest of the path as written.
QByteArray ResolvedPath(const QByteArray& native) {
    FileSystem& files = TheFileSystem();
    QByteArray absolute = native;
    // A relative path is joined to the working folder; if that folder cannot be read, the path
    // stays relative.
    if (!absolute.startsWith('/')) {
        QByteArray here;
        if (files.workingFolder(here) == 0) {
            absolute = here + '/' + absolute;
        }
    }
    qsizetype cut = absolute.size();
    QByteArray resolved;
    // Example: "/a/b/c.txt" tries to resolve "/a/b", then "/a"; the loop stops at cut 0, so "/"
    // itself is never resolved.
    while ((cut = absolute.lastIndexOf('/', cut - 1)) > 0) {
        if (files.resolve(absolute.first(cut).constData(), resolved) == 0) {
            return resolved + absolute.sliced(cut);
        }
    }
    return absolute;
}

}  // namespace

FileIdentity FileIdentity::of(const QString& path) {
    FileIdentity identity;
    const std::optional<QByteArray> native = NativePathBytes(path);
    // A path with no native byte form is kept as its UTF-8 text.
    if (!native) {
        identity.m_resolved = path.toUtf8();
        return identity;
    }
    FileStatus status;
    if (TheFileSystem().pathStatus(native->constData(), status) == 0) {
        identity.m_exists = true;
        identity.m_device = status.device;
        identity.m_inode = status.inode;
        return identity;
    }
    identity.m_resolved = ResolvedPath(*native);
    return identity;
}

std::optional<QString> InputWrittenBy(const QString& output, const QStringList& inputs) {
    const FileIdentity target = FileIdentity::of(output);
    // A missing target cannot overwrite an input, so no input is examined.
    if (!target.exists()) {
        return std::nullopt;
    }
    for (const QString& input : inputs) {
        if (!IsStandardInput(input) && FileIdentity::of(input) == target) {
            return input;
        }
    }
    return std::nullopt;
}

QString OutputIsAnInputMessage(const QString& output) {
    return ShownPath(output) + u" is one of the input files; choose another name"_s;
}

}  // namespace tallowin
