#pragma once

#include <QString>

namespace tallowin {

// The absolute form of `path`, taken from `baseFolder` when relative, with "." parts and
// doubled separators removed. A ".." part is kept: only the system knows what it leads back
// to, since the part before it may be a symbolic link ("lnk/../a.csv" is the a.csv beside the
// link's target, not the one beside the link). A final separator is kept too.
QString AbsolutePath(const QString& path, const QString& baseFolder);
// The folder relative paths of the job file at `jobPath` are taken from.
QString JobFolder(const QString& jobPath);
// The process's working folder, with its exact bytes (PathFromNativeBytes).
QString WorkingFolder();

}  // namespace tallowin
