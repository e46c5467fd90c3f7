#include "filelist/folderscan.h"

#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/failure.h"
#include "core/paths.h"
#include "filelist/fileattributes.h"
#include "filelist/scannedname.h"
#include "filelist/wildcard.h"
#include "os/filesystem.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

QChar NativeSeparator() {
    return Separator(NativePathStyle());
}

// A hidden system folder (a recycle bin, for instance) is neither listed nor entered,
// unless it is the root of a drive.
bool IsExcludedFolder(int attributes, bool isRoot) {
    constexpr int kHiddenSystemFolder =
        FileAttribute::Directory | FileAttribute::Hidden | FileAttribute::System;
    return !isRoot && (attributes == kHiddenSystemFolder ||
                       attributes == (kHiddenSystemFolder | FileAttribute::ReparsePoint));
}

bool IsRootFolder(const QString& folder) {
    return NormalizePath(folder, PathStyle::Posix) == u"/"_s;
}

QString DescribeListingError(int error, const QString& folder) {
    return ErrnoText(error) + u": "_s + ShownPath(folder);
}

// "Cannot list folder /data/locked: Permission denied".
QString DescribeRefusedListing(int error, const QString& folder) {
    QStringView named = folder;
    while (named.size() > 1 && named.endsWith(NativeSeparator())) {
        named.chop(1);
    }
    return u"Cannot list folder "_s + ShownPath(named.toString()) + u": "_s + ErrnoText(error);
}

bool NameOrderLess(const QString& a, const QString& b) {
    const int order = a.compare(b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

// Gone: no longer there (nothing is left out). Refused: the system will not open it for this
// user; the folder and all below it are left out, which is said.
enum class ListingOutcome { Listed, Gone, Refused, NotAFolder, Failed };

struct FolderListing {
    QStringList files;       // regular files and links to one
    QStringList subFolders;  // folders and links to one
    quint64 device = 0;
    quint64 inode = 0;
    QString failure;                // set when listing stopped part-way or could not start
    std::optional<int> attributes;  // when the folder was opened from its parent
    int keptFd = -1;                // a descriptor of the folder, when asked to keep one
};

// Lists a folder once: its regular files and its sub-folders, each sorted by name ignoring
// case. The entry type from the listing itself decides; only links and entries of unknown
// type cost a stat. Devices, pipes and sockets are left out. Every name is kept, whatever its
// bytes (PathFromNativeBytes). A folder whose path the system refuses as too long is a
// failure, so what lies below it is never left out without a word.
//
// With an origin, the folder is opened from its parent's descriptor by its name, so the system
// does not walk the whole path again for every folder of a deep tree; its attributes are
// then read on the way. `keepFd` asks for a descriptor of the folder when it has sub-folders.
ListingOutcome ReadFolder(const QString& folder, FolderListing& listing,
                          const FolderOrigin* origin = nullptr, bool keepFd = false) {
    const std::optional<QByteArray> native = NativePathBytes(folder);
    if (!native) {
        listing.failure = DescribeUnnamablePath(folder);
        return ListingOutcome::Failed;
    }
    // The files found here are opened by their paths later, so a folder whose path is too
    // long for that is refused here too, even when its parent's descriptor could open it.
    if (native->size() >= PATH_MAX) {
        listing.failure = DescribeListingError(ENAMETOOLONG, folder);
        return ListingOutcome::Failed;
    }
    FileSystem& files = TheFileSystem();
    FileStatus own;
    if (origin != nullptr &&
        files.statusAt(origin->parent->fd(), origin->name.constData(), own, false) != 0) {
        origin = nullptr;  // gone meanwhile: the open by path says how
    }
    const int fd = origin != nullptr
                       ? files.openFolderAt(origin->parent->fd(), origin->name.constData())
                       : files.openFolder(native->constData());
    if (fd < 0) {
        switch (errno) {
            case ENOENT:
                return ListingOutcome::Gone;
            case EACCES:
            case EPERM:
                listing.failure = DescribeRefusedListing(errno, folder);
                return ListingOutcome::Refused;
            case ENOTDIR:
            case ELOOP:
                return ListingOutcome::NotAFolder;
            default:
                listing.failure = DescribeListingError(errno, folder);
                return ListingOutcome::Failed;
        }
    }
    FileStatus info;
    if (files.status(fd, info) != 0) {
        listing.failure = DescribeListingError(errno, folder);
        files.close(fd);
        return ListingOutcome::Failed;
    }
    listing.device = info.device;
    listing.inode = info.inode;
    if (origin != nullptr) {
        listing.attributes = AttributesFrom(folder, info, own.kind == FileKind::Link);
    }
    const int kept = keepFd ? files.duplicate(fd) : -1;
    const std::unique_ptr<FolderEntries> entries = files.listFolder(fd);
    if (entries == nullptr) {
        listing.failure = DescribeListingError(errno, folder);
        files.close(fd);
        if (kept >= 0) {
            files.close(kept);
        }
        return ListingOutcome::Failed;
    }
    FolderEntry entry;
    for (;;) {
        const int got = entries->next(entry);
        if (got <= 0) {
            if (got < 0) {
                listing.failure = DescribeListingError(errno, folder);
            }
            break;
        }
        const char* name = entry.name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        bool isFolder = entry.kind == FileKind::Directory;
        bool isFile = entry.kind == FileKind::Regular;
        if (entry.kind == FileKind::Link || entry.kind == FileKind::Unknown) {
            FileStatus target;
            if (files.statusAt(entries->fd(), name, target, true) != 0) {
                continue;  // a dangling link or an entry that has just gone
            }
            isFolder = target.kind == FileKind::Directory;
            isFile = target.kind == FileKind::Regular;
        }
        if (!isFolder && !isFile) {
            continue;
        }
        (isFolder ? listing.subFolders : listing.files).append(PathFromNativeBytes(name));
    }
    std::sort(listing.files.begin(), listing.files.end(), NameOrderLess);
    std::sort(listing.subFolders.begin(), listing.subFolders.end(), NameOrderLess);
    if (kept >= 0 && listing.subFolders.isEmpty()) {
        files.close(kept);
    } else {
        listing.keptFd = kept;
    }
    return ListingOutcome::Listed;
}

QStringList MatchingNames(const QStringList& names, const QString& pattern) {
    QStringList matching;
    for (const QString& name : names) {
        if (MatchesWildcard(name, pattern)) {
            matching.append(name);
        }
    }
    return matching;
}

// The one spelling of a folder path used to find its listing again.
QString FolderKey(const QString& folder) {
    return NormalizePath(folder + NativeSeparator(), PathStyle::Posix);
}

}  // namespace

QStringList ListFilesInFolder(const QString& folder, const QString& pattern) {
    FolderListing listing;
    if (ReadFolder(FolderKey(folder), listing) != ListingOutcome::Listed) {
        return {};
    }
    return MatchingNames(listing.files, pattern);
}

OpenFolder::OpenFolder(int fd, int& openCount) : m_fd(fd), m_openCount(openCount) {
    ++m_openCount;
}

OpenFolder::~OpenFolder() {
    TheFileSystem().close(m_fd);
    --m_openCount;
}

FolderScanner::FolderScanner(EventYield& events, ErrorReporter& errors,
                             const LongOperation* operation)
    : m_yield(events, operation), m_errors(errors) {}

QStringList FolderScanner::enter(const QString& folder, QStringList& unreadable, QString& failure) {
    const QString key = FolderKey(folder);
    const FolderOrigin origin = m_origins.take(folder);
    FolderListing listing;
    const ListingOutcome outcome = ReadFolder(key, listing, origin.parent ? &origin : nullptr,
                                              m_keepFolders && m_openFolders < kMaxOpenFolders);
    // Closed when this folder is refused or has no sub-folders; else shared by them.
    std::shared_ptr<const OpenFolder> opened;
    if (listing.keptFd >= 0) {
        opened = std::make_shared<const OpenFolder>(listing.keptFd, m_openFolders);
    }
    switch (outcome) {
        case ListingOutcome::Refused:
            failure = listing.failure;
            unreadable.append(folder);
            return {};
        case ListingOutcome::Gone:
            unreadable.append(folder);
            return {};
        case ListingOutcome::NotAFolder:
            m_states.insert(key, FolderState::Refused);
            return {};
        case ListingOutcome::Failed:
            m_states.insert(key, FolderState::Failed);
            failure = listing.failure;
            return {};
        case ListingOutcome::Listed:
            break;
    }
    const std::pair<quint64, quint64> identity{listing.device, listing.inode};
    const std::optional<int> attributes =
        listing.attributes ? listing.attributes : FileAttributes(key);
    if (m_entered.contains(identity) || !attributes ||
        IsExcludedFolder(*attributes, IsRootFolder(key))) {
        m_states.insert(key, FolderState::Refused);
        return {};
    }
    m_entered.insert(identity);
    m_states.insert(key, FolderState::Entered);
    m_files.insert(key, std::move(listing.files));
    failure = listing.failure;
    QStringList subFolders;
    subFolders.reserve(listing.subFolders.size());
    for (const QString& name : std::as_const(listing.subFolders)) {
        QString path = folder + name + NativeSeparator();
        if (opened) {
            m_origins.insert(path, {opened, NativePathBytes(name).value_or(QByteArray())});
        }
        subFolders.append(std::move(path));
    }
    return subFolders;
}

bool FolderScanner::keepsPlace(const QString& folder) const {
    const QString key = FolderKey(folder);
    const auto state = m_states.constFind(key);
    if (state != m_states.constEnd()) {
        return *state != FolderState::Refused;
    }
    const std::optional<int> attributes = FileAttributes(key);
    return attributes && (*attributes & FileAttribute::Directory) != 0 &&
           !IsExcludedFolder(*attributes, IsRootFolder(key));
}

QStringList FolderScanner::enterLevel(ErrorTrap& trap, QStringList& level) {
    QStringList next;
    QStringList unreadable;
    for (const QString& folder : std::as_const(level)) {
        QStringList subFolders;
        QString failure;
        trap.step(100, [&] { subFolders = enter(folder, unreadable, failure); });
        // A listing that failed part-way is reported; what it found is still scanned.
        trap.step(102, [&] {
            if (!failure.isEmpty()) {
                throw Failure(failure);
            }
        });
        for (QString& path : subFolders) {
            m_yield();
            next.append(std::move(path));
        }
    }
    if (!unreadable.isEmpty()) {
        const QSet<QString> gone(unreadable.cbegin(), unreadable.cend());
        level.removeIf([&](const QString& folder) { return gone.contains(folder); });
    }
    return next;
}

// Level by level, each level entered whole before the next: every folder costs one listing,
// one look-up of its place and one append, whatever its depth, so a deep chain of folders
// takes time in proportion to its length (and the length of its paths).
void FolderScanner::GetSubDirectories2016(QStringList& folderList, bool recurse) {
    ErrorTrap trap(m_errors, kFolderScanLocation);
    m_keepFolders = recurse;
    // Whatever way the scan ends, no folder stays open.
    const auto closeFolders = qScopeGuard([this] {
        m_origins.clear();
        m_keepFolders = false;
    });
    QStringList level = enterLevel(trap, folderList);
    while (!level.isEmpty()) {
        QStringList next;
        if (recurse) {
            trap.step(104, [&] { next = enterLevel(trap, level); });
        }
        for (const QString& folder : std::as_const(level)) {
            m_yield();
            if (trap.test(106, [&] { return keepsPlace(folder); })) {
                folderList.append(folder);
            }
        }
        level = std::move(next);
    }
}

QStringList FolderScanner::ListFilesInFolder(const QString& folder, const QString& pattern) {
    const auto files = m_files.constFind(FolderKey(folder));
    if (files == m_files.constEnd()) {
        return tallowin::ListFilesInFolder(folder, pattern);
    }
    return MatchingNames(*files, pattern);
}

void AddFilesInFolderTree(RowList& list, const QString& folder, const QString& pattern,
                          EventYield& events, ErrorReporter& errors,
                          const LongOperation* operation) {
    const QChar separator = NativeSeparator();
    FolderScanner scanner(events, errors, operation);
    QStringList folders{folder + separator};
    scanner.GetSubDirectories2016(folders, true);
    for (QString path : std::as_const(folders)) {
        path.chop(1);
        // The listing admitted only regular files, so no name needs a second look; and no
        // file here carries the archive bit, so the rule against hidden archive files
        // (attribute value 34) never refuses one.
        const QStringList names = scanner.ListFilesInFolder(path, u"*"_s);
        for (const QString& name : names) {
            if (name.startsWith(u'~')) {
                continue;
            }
            const ScannedName taken = TakeScannedName(name, pattern);
            if (!taken.taken) {
                continue;
            }
            const QString row = NormalizePath(path + separator + name);
            list.appendRow(row);
            if (!taken.memberExtension.isNull()) {
                list.setMemberExtension(row, taken.memberExtension);
            }
        }
    }
}

}  // namespace tallowin
