#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>
#include <utility>

#include "core/errortrap.h"
#include "core/rowlist.h"
#include "platform/longoperation.h"
#include "platform/services.h"

namespace tallowin {

// Said of a folder to scan that is not there.
inline const QString kFolderNotFoundText = QStringLiteral("Folder not found");

inline const QString kFolderScanLocation = QStringLiteral("AddFolder.GetSubDirectories2016");

// The bare names of the regular files (hidden ones included) in a folder that match the
// pattern, sorted by name ignoring case. A missing or unreadable folder gives no names.
QStringList ListFilesInFolder(const QString& folder, const QString& pattern);

// An open folder whose sub-folders the scan enters by name; closed with its last user.
class OpenFolder final {
public:
    OpenFolder(int fd, int& openCount);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
    int& m_openCount;
};

// Where a folder still to enter was found: its parent, open, and its name there.
struct FolderOrigin {
    std::shared_ptr<const OpenFolder> parent;
    QByteArray name;
};

// One scan of a folder tree. Every folder is listed once: the listing made while looking
// for sub-folders also answers the later request for the folder's files. A folder reached
// again through a symbolic link (same device and inode) is never entered twice, so link
// loops end.
class FolderScanner final {
public:
    // A stop of `operation` after any yield throws OperationStopped.
    FolderScanner(EventYield& events, ErrorReporter& errors,
                  const LongOperation* operation = nullptr);
    FolderScanner(const FolderScanner&) = delete;
    FolderScanner& operator=(const FolderScanner&) = delete;

    // Expands a list of folders (each ending in the separator) in place, breadth-first: the
    // given folders, then their sub-folders level by level, each level grouped by parent in
    // parent order. A folder that is gone is removed silently; one whose listing the system
    // refuses (no permission) is removed and reported ("Cannot list folder F: Permission
    // denied"); any other failure is reported and the folder stays. The scan goes on.
    void GetSubDirectories2016(QStringList& folderList, bool recurse);

    // ListFilesInFolder above, answered from this scan's listing when it has one.
    QStringList ListFilesInFolder(const QString& folder, const QString& pattern);

private:
    enum class FolderState { Entered, Refused, Failed };

    // Enters each folder of one level and gives the next level's folders; the folders that
    // are gone or whose listing is refused are taken out of `level`.
    QStringList enterLevel(ErrorTrap& trap, QStringList& level);
    // Lists a folder and keeps its files; gives the paths of its sub-folders.
    QStringList enter(const QString& folder, QStringList& unreadable, QString& failure);
    bool keepsPlace(const QString& folder) const;

    StoppableYield m_yield;
    ErrorReporter& m_errors;
    QHash<QString, QStringList> m_files;  // of every folder entered
    QHash<QString, FolderState> m_states;
    QSet<std::pair<quint64, quint64>> m_entered;  // device, inode
    // While a tree is scanned, each folder still to enter and the open parent it is entered
    // from, so that the system walks one name per folder instead of the whole path. At most
    // kMaxOpenFolders parents are kept open; the others' sub-folders are opened by path.
    static constexpr int kMaxOpenFolders = 64;
    int m_openFolders = 0;  // before m_origins, whose folders count themselves out here
    QHash<QString, FolderOrigin> m_origins;
    bool m_keepFolders = false;
};

// Appends to the list every file of the folder and of all folders below it that the scan
// takes (TakeScannedName), in the scan's order, skipping names that start with "~". Each row
// is the folder, the separator and the name, with doubled separators collapsed. A stop of
// `operation` during the scan throws OperationStopped before any file is appended.
void AddFilesInFolderTree(RowList& list, const QString& folder, const QString& pattern,
                          EventYield& events, ErrorReporter& errors,
                          const LongOperation* operation = nullptr);

}  // namespace tallowin
