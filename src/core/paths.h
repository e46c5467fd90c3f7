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
