#pragma once

#include <QString>

namespace tallowin {

enum class PathStyle { Posix, Windows };

// The platform's own separator: "/" here.
PathStyle NativePathStyle();
QChar Separator(PathStyle style);

// The text after the last separator of a path; a path without one is returned whole and
// a path ending in one gives the empty text.
QString GetFilenameFromPath(const QString& path, PathStyle style = NativePathStyle());

}  // namespace tallowin

namespace tallowin {

// Collapses the doubled separators of a path built as folder + separator + name, where the
// folder may already end in one. Windows style: doubled backslashes become one in a single
// left-to-right pass, and a leading run of backslashes (a network path) becomes exactly two.
// POSIX style: every run of "/" becomes one.
QString NormalizePath(const QString& path, PathStyle style = NativePathStyle());

// True when the path names an existing file or folder (its modification time can be read);
// never fails.
bool FileExists(const QString& path);

}  // namespace tallowin
