#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace tallowin {

enum class PathStyle { Posix, Windows };

// The platform's own separator: "/" here.
PathStyle NativePathStyle();
QChar Separator(PathStyle style);

// The text after the last separator of a path; a path without one is returned whole and
// a path ending in one gives the empty text.
QString GetFilenameFromPath(const QString& path, PathStyle style = NativePathStyle());

// Collapses the doubled separators of a path built as folder + separator + name, where the
// folder may already end in one. Windows style: doubled backslashes become one in a single
// left-to-right pass, and a leading run of backslashes (a network path) becomes exactly two.
// POSIX style: every run of "/" becomes one.
QString NormalizePath(const QString& path, PathStyle style = NativePathStyle());

// True when the path names an existing file or folder (its modification time can be read);
// never fails.
bool FileExists(const QString& path);

// A path is held as text, yet the system names files by bytes, and a name's bytes need not be
// valid UTF-8 (an older Latin-1 "caf\xE9.csv"). So that every name can be kept exactly, a path
// holds the valid UTF-8 sequences of its bytes as their characters, and each byte outside one
// (0x80 to 0xFF) as the lone surrogate U+DC80 to U+DCFF: the byte plus U+DC00. Such a path is
// never shown as it is (see ShownPath) and never given to Qt's file classes, which would lose
// the surrogates; the system calls take NativePathBytes.

// The path of a name or path given as the system's bytes. Never fails; for bytes without a
// NUL, NativePathBytes gives the same bytes back.
QString PathFromNativeBytes(QByteArrayView bytes);

// The bytes the system calls take for a path, or nothing when the path names no file: it
// holds a NUL character, or a lone surrogate that stands for no byte.
std::optional<QByteArray> NativePathBytes(QStringView path);

// Why NativePathBytes gives nothing for a path, as a message naming the shown path.
QString DescribeUnnamablePath(const QString& path);

// The path as the person using the program sees it: every byte kept as a lone surrogate is
// shown as its Windows-1252 character, as the bytes of a file without a mark are. A path
// without such bytes is shown as it is. Any other lone surrogate shows as U+FFFD.
QString ShownPath(const QString& path);

// The row of an input list that stands for the process's standard input. It begins with a NUL
// character, which no path holds, so no file's path is mistaken for it; it is shown as
// "(standard input)".
extern const QString kStandardInputPath;
inline constexpr char16_t kStandardInputShown[] = u"(standard input)";
inline bool IsStandardInput(QStringView path) {
    return !path.isEmpty() && path.front() == QChar(0) && path == kStandardInputPath;
}

}  // namespace tallowin
