/*
 * Passes each file-system call to the system's own POSIX calls while applying the failures a test
 * has registered by path. Every descriptor it opens goes into a table with its path and counts of
 * bytes read and written. Later reads, writes, status calls and opens made relative to a folder
 * descriptor use that path to find their rules. Closing a descriptor, or ending a folder listing,
 * removes its entry. One mutex guards both the rules and the table. Most calls into the system run
 * outside the mutex; limited reads and writes, and seeks, hold it so the counts stay in step.
 */
#include "support/fakefilesystem.h"

#include <QFile>
#include <algorithm>

namespace tallowin::testing {

namespace {

// Where an unnamed file is kept among the paths: in its folder, under no name a file can have.
constexpr char kUnnamed[] = "/\x01unnamed";

}  // namespace

// Wraps the system's folder listing so that it can end in a chosen error, and so that the folder
// descriptor's table entry goes away when the listing does.
class FakeFileSystem::Entries final : public FolderEntries {
public:
    // `fd` is the folder descriptor the listing was made from, and `failure` is the errno to end
    // with, or 0 to end normally.
    Entries(FakeFileSystem& files, std::unique_ptr<FolderEntries> entries, int fd, int failure)
        : m_files(files), m_entries(std::move(entries)), m_fd(fd), m_failure(failure) {}
    ~Entries() override {
        // The listing closes its folder's descriptor, whose number may be given out again
        // right after: it is forgotten first.
        {
            const std::lock_guard lock(m_files.m_mutex);
            m_files.m_open.remove(m_fd);
        }
        m_entries.reset();
    }
    Entries(const Entries&) = delete;
    Entries& operator=(const Entries&) = delete;

    // The system's listing gives 0 at its end. When a failure is set, that end becomes -1 with
    // errno set, and this happens only after every entry has been given.
    int next(FolderEntry& entry) override {
        const int got = m_entries->next(entry);
        if (got == 0 && m_failure != 0) {
            errno = m_failure;
            return -1;
        }
        return got;
    }

    int fd() const override { return m_entries->fd(); }

private:
    FakeFileSystem& m_files;
    std::unique_ptr<FolderEntries> m_entries;
    int m_fd;
    int m_failure;
};

// Paths are compared as bytes with trailing separators dropped, so "/tmp/a//" and "/tmp/a" share
// rules; the root "/" keeps its one slash.
QByteArray FakeFileSystem::Key(QByteArrayView path) {
    QByteArray key = path.toByteArray();
    while (key.size() > 1 && key.endsWith('/')) {
        key.chop(1);
    }
    return key;
}

// Gives the folder part of a path: "/tmp/a" gives "/tmp", while "/a" and a path with no slash both
// give "/".
QByteArray FakeFileSystem::FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.first(slash);
}

// Each rule replaces any earlier one for the same key. The setters only store rules, which take
// effect on the next matching call.
void FakeFileSystem::refuseOpen(const QString& path, int error) {
    const std::lock_guard lock(m_mutex);
    m_refusedOpens.insert(Key(QFile::encodeName(path)), error);
}

void FakeFileSystem::failReadAfter(const QString& path, qint64 bytes, int error) {
    const std::lock_guard lock(m_mutex);
    m_failedReads.insert(Key(QFile::encodeName(path)), {bytes, error});
}

void FakeFileSystem::interruptReads(const QString& path, int times) {
    const std::lock_guard lock(m_mutex);
    m_interruptedReads.insert(Key(QFile::encodeName(path)), times);
}

void FakeFileSystem::failListing(const QString& folder, int error) {
    const std::lock_guard lock(m_mutex);
    m_failedListings.insert(Key(QFile::encodeName(folder)), error);
}

void FakeFileSystem::fillDiskAfter(const QString& folder, qint64 bytes) {
    const std::lock_guard lock(m_mutex);
    m_fullFolders.insert(Key(QFile::encodeName(folder)), bytes);
}

void FakeFileSystem::reportOwner(const QString& path, unsigned owner, unsigned group) {
    const std::lock_guard lock(m_mutex);
    m_owners.insert(Key(QFile::encodeName(path)), {owner, group});
}

void FakeFileSystem::refuseOwnerChange() {
    const std::lock_guard lock(m_mutex);
    m_refuseOwnerChange = true;
}

// Returns a copy taken under the lock, so a test can read it while other threads still call in.
std::vector<FakeFileSystem::OwnerChange> FakeFileSystem::ownerChanges() const {
    const std::lock_guard lock(m_mutex);
    return m_ownerChanges;
}

int FakeFileSystem::openCount() const {
    const std::lock_guard lock(m_mutex);
    return int(m_open.size());
}

// Looks up only the exact key, so refusing a folder does not refuse the files inside it.
int FakeFileSystem::refusal(const QByteArray& path) const {
    const std::lock_guard lock(m_mutex);
    const auto refused = m_refusedOpens.constFind(path);
    if (refused == m_refusedOpens.constEnd()) {
        return 0;
    }
    errno = *refused;
    return -1;
}

// A failed open (negative fd) records nothing, and a new entry starts its read and write counts at
// zero.
int FakeFileSystem::opened(int fd, const QByteArray& path) {
    if (fd >= 0) {
        const std::lock_guard lock(m_mutex);
        m_open.insert(fd, Open{path});
    }
    return fd;
}

// An unknown descriptor gives an empty path, so statusAt and openFolderAt then build "/name" from
// it.
QByteArray FakeFileSystem::pathOf(int fd) const {
    const std::lock_guard lock(m_mutex);
    return m_open.value(fd).path;
}

// Changes only a successful status, and only its owner and group, and only when the path has a
// reported owner.
int FakeFileSystem::withOwner(int result, const QByteArray& path, FileStatus& status) const {
    if (result == 0) {
        const std::lock_guard lock(m_mutex);
        const auto owner = m_owners.constFind(path);
        if (owner != m_owners.constEnd()) {
            status.owner = owner->owner;
            status.group = owner->group;
        }
    }
    return result;
}

int FakeFileSystem::openForReading(const char* path) {
    const QByteArray key = Key(path);
    if (refusal(key) != 0) {
        return -1;
    }
    return opened(m_system.openForReading(path), key);
}

// The copy is filed under the original's path with fresh counts, so a byte limit on reads starts
// again from zero for it.
int FakeFileSystem::duplicate(int fd) {
    return opened(m_system.duplicate(fd), pathOf(fd));
}

qsizetype FakeFileSystem::read(int fd, char* into, size_t size) {
    // The lock is let go before a plain read so that a blocking read does not hold it. It is kept
    // through a limited read so that the count matches what was actually read.
    std::unique_lock lock(m_mutex);
    const auto open = m_open.find(fd);
    if (open != m_open.end()) {
        const auto interrupted = m_interruptedReads.find(open->path);
        // An interruption uses up one of the counted interruptions and reads nothing, whatever the
        // byte limit is.
        if (interrupted != m_interruptedReads.end() && *interrupted > 0) {
            --*interrupted;
            errno = EINTR;
            return -1;
        }
    }
    const auto failed =
        open == m_open.end() ? m_failedReads.constEnd() : m_failedReads.constFind(open->path);
    if (failed == m_failedReads.constEnd()) {
        lock.unlock();
        return m_system.read(fd, into, size);
    }
    // Example: with a limit of 10, a read of 64 asks the system for min(64, 10) = 10 bytes. Once
    // 10 bytes are counted, the next read fails with the stored error.
    const qint64 left = failed->first - open->read;
    if (left <= 0) {
        errno = failed->second;
        return -1;
    }
    const qsizetype got = m_system.read(fd, into, std::min(size, size_t(left)));
    // An error or end of file adds nothing to the count.
    if (got > 0) {
        open->read += got;
    }
    return got;
}

// A failing file fails after its first bytes, wherever reading resumes.
qint64 FakeFileSystem::seek(int fd, qint64 offset, int whence) {
    // The count follows the file offset. With a limit of 10, after a seek to offset 4, six more
    // bytes can be read before the failure.
    std::unique_lock lock(m_mutex);
    const qint64 at = m_system.seek(fd, offset, whence);
    if (const auto open = m_open.find(fd); open != m_open.end() && at >= 0) {
        open->read = at;
    }
    return at;
}

int FakeFileSystem::waitReadable(int fd, int timeoutMs) {
    return m_system.waitReadable(fd, timeoutMs);
}

int FakeFileSystem::close(int fd) {
    {
        // The entry is removed before the system close, because the descriptor number may be given
        // out again right after.
        const std::lock_guard lock(m_mutex);
        m_open.remove(fd);
    }
    return m_system.close(fd);
}

int FakeFileSystem::status(int fd, FileStatus& status) {
    return withOwner(m_system.status(fd, status), pathOf(fd), status);
}

int FakeFileSystem::pathStatus(const char* path, FileStatus& status) {
    return withOwner(m_system.pathStatus(path, status), Key(path), status);
}

int FakeFileSystem::linkStatus(const char* path, FileStatus& status) {
    return withOwner(m_system.linkStatus(path, status), Key(path), status);
}

int FakeFileSystem::statusAt(int folderFd, const char* name, FileStatus& status, bool followLinks) {
    // The path is built from the folder descriptor's path plus the name, so an owner reported for
    // "/d/f" shows through a status taken relative to "/d".
    return withOwner(m_system.statusAt(folderFd, name, status, followLinks),
                     pathOf(folderFd) + '/' + name, status);
}

int FakeFileSystem::openFolder(const char* path) {
    const QByteArray key = Key(path);
    if (refusal(key) != 0) {
        return -1;
    }
    return opened(m_system.openFolder(path), key);
}

int FakeFileSystem::openFolderAt(int parentFd, const char* name) {
    // A folder opened from its parent's descriptor is checked against the joined path, so refusing
    // "/d/sub" holds however that folder is reached.
    const QByteArray key = Key(pathOf(parentFd) + '/' + name);
    if (refusal(key) != 0) {
        return -1;
    }
    return opened(m_system.openFolderAt(parentFd, name), key);
}

// When the system gives no listing, no wrapper is made and the table is left unchanged.
std::unique_ptr<FolderEntries> FakeFileSystem::listFolder(int fd) {
    std::unique_ptr<FolderEntries> entries = m_system.listFolder(fd);
    if (entries == nullptr) {
        return nullptr;
    }
    const QByteArray path = pathOf(fd);
    int failure = 0;
    {
        const std::lock_guard lock(m_mutex);
        // The failure is read once here, so a later failListing call does not affect a listing
        // already made.
        failure = m_failedListings.value(path, 0);
    }
    return std::make_unique<Entries>(*this, std::move(entries), fd, failure);
}

int FakeFileSystem::openToOverwrite(const char* path) {
    const QByteArray key = Key(path);
    if (refusal(key) != 0) {
        return -1;
    }
    return opened(m_system.openToOverwrite(path), key);
}

int FakeFileSystem::createNew(const char* path, unsigned mode) {
    const QByteArray key = Key(path);
    if (refusal(key) != 0) {
        return -1;
    }
    return opened(m_system.createNew(path, mode), key);
}

int FakeFileSystem::createUnnamed(const char* folder, unsigned mode) {
    const QByteArray key = Key(folder);
    if (refusal(key) != 0) {
        return -1;
    }
    // The unnamed file is filed under its folder's key plus kUnnamed. Because kUnnamed begins with
    // a slash, FolderOf gives back the folder, and fillDiskAfter applies to the unnamed file too.
    return opened(m_system.createUnnamed(folder, mode), key + kUnnamed);
}

qsizetype FakeFileSystem::write(int fd, const char* bytes, size_t size) {
    std::unique_lock lock(m_mutex);
    const auto open = m_open.find(fd);
    // The disk-full rule is found from the folder of the descriptor's path, and each descriptor
    // counts its own bytes. Example: with 100 bytes allowed, writes of 60 and 60 write 60 and then
    // min(60, 40) = 40, and a third write fails with ENOSPC.
    const auto full = open == m_open.end() ? m_fullFolders.constEnd()
                                           : m_fullFolders.constFind(FolderOf(open->path));
    if (full == m_fullFolders.constEnd()) {
        lock.unlock();
        return m_system.write(fd, bytes, size);
    }
    const qint64 left = *full - open->written;
    if (left <= 0) {
        errno = ENOSPC;
        return -1;
    }
    const qsizetype written = m_system.write(fd, bytes, std::min(size, size_t(left)));
    if (written > 0) {
        open->written += written;
    }
    return written;
}

int FakeFileSystem::sync(int fd) {
    return m_system.sync(fd);
}

// No owner is ever changed on disk. Each call is recorded, refused ones included, and then either
// succeeds or fails with EPERM.
int FakeFileSystem::changeOwner(int, unsigned owner, unsigned group) {
    const std::lock_guard lock(m_mutex);
    m_ownerChanges.push_back({owner, group});
    // An owner of kKeepId leaves the owner alone, so a change of the group only still goes
    // through.
    if (m_refuseOwnerChange && owner != kKeepId) {
        errno = EPERM;
        return -1;
    }
    return 0;
}

int FakeFileSystem::changeMode(int fd, unsigned mode) {
    return m_system.changeMode(fd, mode);
}

int FakeFileSystem::exists(const char* path) {
    return m_system.exists(path);
}

int FakeFileSystem::mayWrite(const char* path) {
    return m_system.mayWrite(path);
}

qsizetype FakeFileSystem::readLink(const char* path, char* into, size_t size) {
    return m_system.readLink(path, into, size);
}

int FakeFileSystem::hardLink(const char* existing, const char* newPath) {
    return m_system.hardLink(existing, newPath);
}

int FakeFileSystem::rename(const char* from, const char* to) {
    const int status = m_system.rename(from, to);
    // The call runs only after a rename that succeeded, and outside the mutex.
    if (status == 0 && m_afterRename) {
        m_afterRename();
    }
    return status;
}

int FakeFileSystem::unlink(const char* path) {
    return m_system.unlink(path);
}

int FakeFileSystem::workingFolder(QByteArray& path) {
    return m_system.workingFolder(path);
}

int FakeFileSystem::resolve(const char* path, QByteArray& resolved) {
    return m_system.resolve(path, resolved);
}

}  // namespace tallowin::testing
