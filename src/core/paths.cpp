/*
 * Converts between the bytes the system names files with and the QString paths the program holds,
 * keeping each byte exactly: valid UTF-8 becomes its characters and any other byte 0x80 to 0xFF a
 * lone surrogate U+DC80 to U+DCFF. For NUL-free bytes, NativePathBytes undoes PathFromNativeBytes,
 * ShownPath turns kept bytes into display text, and the rest splits and normalizes path text by
 * style.
 */
#include "core/paths.h"

#include <algorithm>

#include "core/textdecoding.h"
#include "os/filesystem.h"

using namespace Qt::StringLiterals;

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

namespace {

QString CollapseDoubledBackslashes(QStringView text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        result.append(text[i]);
        // Only the second backslash of a pair is skipped, so in one pass two become one, three
        // become two and four become two.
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
    // The leading run is skipped whatever its length and replaced by exactly two, so three or four
    // leading backslashes become the two of a network path.
    qsizetype first = 1;
    while (first < path.size() && path[first] == u'\\') {
        ++first;
    }
    return QStringLiteral("\\\\") + CollapseDoubledBackslashes(QStringView(path).sliced(first));
}

QString NormalizePosixPath(const QString& path) {
    if (!path.contains(u"//"_s)) {
        return path;  // shared, not copied: most paths have nothing to collapse
    }
    QString result;
    result.reserve(path.size());
    for (const QChar c : path) {
        // A '/' is dropped whenever the result already ends in one, so "a///b" gives "a/b".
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
    if (path.isEmpty()) {
        return false;
    }
    const std::optional<QByteArray> native = NativePathBytes(path);
    FileStatus status;
    // A path with no system bytes counts as absent; otherwise it exists only when pathStatus
    // answers 0.
    return native && TheFileSystem().pathStatus(native->constData(), status) == 0;
}

namespace {

constexpr char16_t kFirstKeptByte = 0xDC80;
constexpr char16_t kLastKeptByte = 0xDCFF;

bool IsKeptByte(char16_t unit) {
    return unit >= kFirstKeptByte && unit <= kLastKeptByte;
}

}  // namespace

QString PathFromNativeBytes(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    QString path(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(path.data());
    qsizetype i = 0;
    while (i < size) {
        if (p[i] < 0x80) {
            *out++ = p[i++];
            continue;
        }
        char32_t codePoint = 0;
        const int length = ValidUtf8Length(p + i, size - i, codePoint);
        // With no valid sequence starting here, only this byte is kept, as U+DC00 plus the byte:
        // 0xE9 becomes U+DCE9 and the next byte is read afresh.
        if (length == 0) {
            *out++ = char16_t(0xDC00 + p[i++]);
        } else if (codePoint < 0x10000) {
            *out++ = char16_t(codePoint);
            i += length;
        } else {
            *out++ = QChar::highSurrogate(codePoint);
            *out++ = QChar::lowSurrogate(codePoint);
            i += length;
        }
    }
    // No sequence gives more UTF-16 units than it has bytes.
    path.truncate(out - reinterpret_cast<const char16_t*>(path.constData()));
    return path;
}

std::optional<QByteArray> NativePathBytes(QStringView path) {
    // ASCII without NUL has the same bytes in Latin-1 as in UTF-8, so it skips the loop.
    const bool plainAscii = std::all_of(
        path.begin(), path.end(), [](QChar c) { return c.unicode() != 0 && c.unicode() < 0x80; });
    if (plainAscii) {
        return path.toLatin1();
    }
    QByteArray bytes;
    bytes.reserve(path.size() * 3);
    unsigned char encoded[4];
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (unit == 0) {
            return std::nullopt;
        }
        if (unit < 0x80) {
            bytes.append(char(unit));
            continue;
        }
        char32_t codePoint = unit;
        // A valid pair becomes one code point of four bytes; a kept unit gives its byte back
        // (U+DCE9 to 0xE9); any other lone surrogate, such as U+D800 or U+DC10, stands for no
        // byte.
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, path[++i].unicode());
        } else if (IsKeptByte(unit)) {
            bytes.append(char(unit - 0xDC00));
            continue;
        } else if (QChar::isSurrogate(unit)) {
            return std::nullopt;
        }
        const unsigned char* end = AppendUtf8(encoded, codePoint);
        bytes.append(reinterpret_cast<const char*>(encoded), end - encoded);
    }
    return bytes;
}

QString DescribeUnnamablePath(const QString& path) {
    // NUL is checked first; the only other way NativePathBytes gives nothing is a lone surrogate.
    const QString reason = path.contains(QChar(0))
                               ? u"it holds a NUL character"_s
                               : u"it holds a lone surrogate, which stands for no byte"_s;
    return u"Not a file name ("_s + reason + u"): "_s + ShownPath(path);
}

const QString kStandardInputPath = QChar(0) + QString::fromUtf16(kStandardInputShown);

QString ShownPath(const QString& path) {
    if (IsStandardInput(path)) {
        return QString::fromUtf16(kStandardInputShown);
    }
    const auto* units = reinterpret_cast<const char16_t*>(path.utf16());
    const qsizetype size = path.size();
    qsizetype first = 0;
    // A path without surrogates is returned shared, without a copy.
    while (first < size && !QChar::isSurrogate(units[first])) {
        ++first;
    }
    if (first == size) {
        return path;
    }
    QString shown = path;
    char16_t* out = reinterpret_cast<char16_t*>(shown.data());
    // Each unit is replaced by one unit, so the copy is rewritten in place and keeps its length;
    // valid pairs are stepped over untouched.
    for (qsizetype i = first; i < size; ++i) {
        const char16_t unit = units[i];
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            ++i;
        } else if (IsKeptByte(unit)) {
            out[i] = Windows1252ToUnicode(static_cast<unsigned char>(unit - 0xDC00));
        } else if (QChar::isSurrogate(unit)) {
            out[i] = 0xFFFD;
        }
    }
    return shown;
}

}  // namespace tallowin
