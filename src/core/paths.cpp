#include "core/paths.h"

namespace tallowin {

PathStyle NativePathStyle() {
#ifdef Q_OS_WIN
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

QChar Separator(PathStyle style) {
    return style == PathStyle::Windows ? u'\\' : u'/';
}

QString GetFilenameFromPath(const QString& path, PathStyle style) {
    const qsizetype last = path.lastIndexOf(Separator(style));
    return last < 0 ? path : path.mid(last + 1);
}

}  // namespace tallowin
