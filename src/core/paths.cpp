#include "core/paths.h"

#include <QFileInfo>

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

namespace tallowin {

namespace {

QString CollapseDoubledBackslashes(QStringView text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        result.append(text[i]);
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'\\') {
            ++i;
        }
    }
    return result;
}

QString NormalizeWindowsPath(const QString& path) {
    if (!path.startsWith(u'\\')) {
        return CollapseDoubledBackslashes(path);
    }
    qsizetype first = 1;
    while (first < path.size() && path[first] == u'\\') {
        ++first;
    }
    return QStringLiteral("\\\\") + CollapseDoubledBackslashes(QStringView(path).sliced(first));
}

QString NormalizePosixPath(const QString& path) {
    QString result;
    result.reserve(path.size());
    for (const QChar c : path) {
        if (c == u'/' && result.endsWith(u'/')) {
            continue;
        }
        result.append(c);
    }
    return result;
}

}  // namespace

QString NormalizePath(const QString& path, PathStyle style) {
    return style == PathStyle::Windows ? NormalizeWindowsPath(path) : NormalizePosixPath(path);
}

bool FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

}  // namespace tallowin
