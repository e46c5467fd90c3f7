#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace tallowin {

struct FileStatus;

// The file attribute bits the scan rules are written in. Read-only, hidden, folder and
// reparse point are computed from stat/lstat; system and archive do not exist here.
namespace FileAttribute {
inline constexpr int ReadOnly = 1;
inline constexpr int Hidden = 2;
inline constexpr int System = 4;
inline constexpr int Directory = 16;
inline constexpr int Archive = 32;
inline constexpr int ReparsePoint = 1024;
}  // namespace FileAttribute

// The attribute value of a path: folder when it is (or links to) a folder, hidden when its
// name starts with ".", read-only when its owner cannot write it, reparse point when it is
// a symbolic link. Nothing when the path cannot be looked at.
std::optional<int> FileAttributes(const QString& path);

// True when the path's attributes carry the folder bit; false when they cannot be read.
bool IsDirectory(const QString& path);

// The attribute value of `path` from its status (of the file a link leads to, for a link):
// FileAttributes() for a path already looked at.
int AttributesFrom(QStringView path, const FileStatus& target, bool isLink);

}  // namespace tallowin
