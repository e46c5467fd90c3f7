/*
 * Checks PosixFileSystem against a real temporary folder: each call must report what the system
 * itself reports. Covered are kinds with and without following links, stat fields, -1 with errno
 * on failure, FIFO readiness, folder listings and the create, write, sync and rename sequence. The
 * fixture builds a fresh folder for each test, and each test opens and closes its own descriptors.
 * The last tests cover ErrnoText, the working folder beyond a long path, and FileSystemOverride,
 * which changes what TheFileSystem returns and puts the previous one back when it ends.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <functional>
#include <map>
#include <string>

#include "os/filesystem.h"
#include "os/posixfilesystem.h"
#include "support/fakefilesystem.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakeFileSystem;
using testing::ReadAll;
using testing::TempFolder;

// The system calls take bytes, so paths go through Qt's file-name encoding before every call.
QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// A file, a folder, links to each, a dangling link and a FIFO, as the calls that look at a
// name see them.
class PosixFileSystemTest : public ::testing::Test {
protected:
    // Builds six names: file.csv holding "12345", the folder sub, links to each, a dangling link
    // and a FIFO.
    PosixFileSystemTest() {
        file = folder.write(u"file.csv"_s, "12345");
        EXPECT_TRUE(QDir().mkpath(folder.filePath(u"sub"_s)));
        EXPECT_TRUE(QFile::link(file, folder.filePath(u"to-file"_s)));
        EXPECT_TRUE(QFile::link(folder.filePath(u"sub"_s), folder.filePath(u"to-sub"_s)));
        // The target "none" is never created, so following this link fails with ENOENT while the
        // link itself still has a status.
        EXPECT_TRUE(QFile::link(folder.filePath(u"none"_s), folder.filePath(u"dangling"_s)));
        // A FIFO is neither a regular file, a folder nor a link, so it stands for FileKind::Other
        // in the tables below.
        EXPECT_EQ(::mkfifo(Native(folder.filePath(u"pipe"_s)).constData(), 0600), 0);
    }

    // Fresh for each test, so names made by one test never meet another.
    TempFolder folder;
    QString file;
    // Makes real system calls, not the fake used elsewhere.
    PosixFileSystem files;
};

TEST_F(PosixFileSystemTest, StatusSaysWhatANameIsWithAndWithoutFollowingLinks) {
    struct Case {
        const char* name;
        FileKind followed;  // pathStatus, and statusAt following links
        FileKind itself;    // linkStatus, and statusAt not following them
    };
    // "dangling" is left out because following it fails; it is checked on its own after the loop.
    const Case cases[] = {
        {"file.csv", FileKind::Regular, FileKind::Regular},
        {"sub", FileKind::Directory, FileKind::Directory},
        {"to-file", FileKind::Regular, FileKind::Link},
        {"to-sub", FileKind::Directory, FileKind::Link},
        {"pipe", FileKind::Other, FileKind::Other},
    };
    // statusAt resolves a name relative to a folder descriptor, so the folder is opened once for
    // all the cases and closed at the end.
    const int fd = files.openFolder(Native(folder.path()).constData());
    ASSERT_GE(fd, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = Native(folder.filePath(QString::fromUtf8(c.name)));
        FileStatus status;
        ASSERT_EQ(files.pathStatus(path.constData(), status), 0);
        EXPECT_EQ(status.kind, c.followed);
        ASSERT_EQ(files.linkStatus(path.constData(), status), 0);
        EXPECT_EQ(status.kind, c.itself);
        // The last argument chooses whether links are followed: true must agree with pathStatus,
        // false with linkStatus.
        ASSERT_EQ(files.statusAt(fd, c.name, status, true), 0);
        EXPECT_EQ(status.kind, c.followed);
        ASSERT_EQ(files.statusAt(fd, c.name, status, false), 0);
        EXPECT_EQ(status.kind, c.itself);
    }
    FileStatus status;
    errno = 0;
    EXPECT_EQ(files.pathStatus(Native(folder.filePath(u"dangling"_s)).constData(), status), -1);
    EXPECT_EQ(errno, ENOENT);
    // Without following, the dangling link has a status of its own, of kind Link.
    EXPECT_EQ(files.statusAt(fd, "dangling", status, false), 0);
    EXPECT_EQ(status.kind, FileKind::Link);
    EXPECT_EQ(files.close(fd), 0);
}

TEST_F(PosixFileSystemTest, StatusCarriesTheFieldsOfTheSystemsOwn) {
    // With 04640, status.mode must be exactly that value: it keeps the set-user-id bit and carries
    // no file-type bits.
    ASSERT_EQ(::chmod(Native(file).constData(), 04640), 0);
    struct stat expected {};
    // The system's own stat is the reference for the device, inode, owner and group fields checked
    // below.
    ASSERT_EQ(::stat(Native(file).constData(), &expected), 0);
    const int fd = files.openForReading(Native(file).constData());
    ASSERT_GE(fd, 0);
    FileStatus status;
    // The descriptor is closed before the checks, so a failed expectation cannot leave it open.
    ASSERT_EQ(files.status(fd, status), 0);
    EXPECT_EQ(files.close(fd), 0);
    EXPECT_EQ(status.kind, FileKind::Regular);
    EXPECT_EQ(status.mode, 04640u);
    // Five bytes, from the "12345" the fixture wrote.
    EXPECT_EQ(status.size, 5);
    EXPECT_EQ(status.device, quint64(expected.st_dev));
    EXPECT_EQ(status.inode, quint64(expected.st_ino));
    EXPECT_EQ(status.owner, unsigned(expected.st_uid));
    EXPECT_EQ(status.group, unsigned(expected.st_gid));
}

// Results are widened to qsizetype, so that calls returning a descriptor and read, which returns a
// byte count, share one std::function type.
TEST_F(PosixFileSystemTest, FailuresAnswerMinusOneWithTheSystemsErrno) {
    const QByteArray missing = Native(folder.filePath(u"missing"_s));
    const QByteArray plain = Native(file);
    FileStatus status;
    struct Case {
        const char* name;
        std::function<qsizetype()> call;
        int error;
    };
    // missing never exists; plain is file.csv, which exists but is neither a folder nor a link;
    // createNew must refuse a name that exists rather than open it.
    const Case cases[] = {
        {"open a missing file", [&] { return qsizetype(files.openForReading(missing)); }, ENOENT},
        {"open a file as a folder", [&] { return qsizetype(files.openFolder(plain)); }, ENOTDIR},
        {"look at a missing name", [&] { return qsizetype(files.linkStatus(missing, status)); },
         ENOENT},
        {"read a closed descriptor",
         [&] {
             // -1 is never a valid descriptor, so the read fails with EBADF.
             char byte = 0;
             return files.read(-1, &byte, 1);
         },
         EBADF},
        {"create a name that exists", [&] { return qsizetype(files.createNew(plain, 0600)); },
         EEXIST},
        {"remove a missing name", [&] { return qsizetype(files.unlink(missing)); }, ENOENT},
        {"rename a missing name", [&] { return qsizetype(files.rename(missing, missing + "2")); },
         ENOENT},
        {"read a link that is a file",
         [&] {
             // readLink on a name that is not a link fails with EINVAL.
             char link[64];
             return files.readLink(plain, link, sizeof link);
         },
         EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared first, so that a value left by an earlier call cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(c.call(), -1);
        EXPECT_EQ(errno, c.error);
    }
}

TEST_F(PosixFileSystemTest, AFifoOpensWithoutWaitingAndSaysWhenItHasBytes) {
    const QByteArray pipe = Native(folder.filePath(u"pipe"_s));
    // With no writer present, the open must still return at once.
    const int reader = files.openForReading(pipe);
    ASSERT_GE(reader, 0);
    // A nonblocking write-only open of a FIFO fails unless a reader is already open, so the reader
    // is opened first.
    const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // A timeout of 0 only polls: the answer is 0 while no bytes wait and 1 once they do.
    EXPECT_EQ(files.waitReadable(reader, 0), 0);
    ASSERT_EQ(::write(writer, "ab", 2), 2);
    EXPECT_EQ(files.waitReadable(reader, 0), 1);
    char bytes[8] = {};
    // Eight bytes are asked for, but only the two written are there to read.
    EXPECT_EQ(files.read(reader, bytes, sizeof bytes), 2);
    EXPECT_EQ(QByteArray(bytes, 2), "ab");
    ::close(writer);
    // At its end it is readable too: the read answers 0.
    EXPECT_EQ(files.waitReadable(reader, 0), 1);
    // With the writer closed and the bytes taken, the read reports end of file as 0.
    EXPECT_EQ(files.read(reader, bytes, sizeof bytes), 0);
    EXPECT_EQ(files.close(reader), 0);
}

TEST_F(PosixFileSystemTest, AListingGivesEveryEntryWithItsKindAndClosesItsFolder) {
    const int fd = files.openFolder(Native(folder.path()).constData());
    ASSERT_GE(fd, 0);
    // The duplicate outlives the listing, which takes fd over; it must carry close-on-exec, as the
    // next check shows.
    const int kept = files.duplicate(fd);
    ASSERT_GE(kept, 0);
    EXPECT_NE(kept, fd);
    EXPECT_NE(::fcntl(kept, F_GETFD) & FD_CLOEXEC, 0);
    std::map<std::string, FileKind> entries;
    {
        // listFolder works on the descriptor it is given; fd() reports that same descriptor.
        const std::unique_ptr<FolderEntries> listing = files.listFolder(fd);
        ASSERT_NE(listing, nullptr);
        EXPECT_EQ(listing->fd(), fd);
        FolderEntry entry;
        int got = 0;
        // next answers 1 for each entry and 0 at the end; any other answer ends the loop and fails
        // the check below.
        while ((got = listing->next(entry)) == 1) {
            entries[entry.name] = entry.kind;
        }
        EXPECT_EQ(got, 0);
    }
    // The listing closed its descriptor; the duplicate still opens names in the folder.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    // Names are still opened relative to the duplicate after the listing is gone.
    const int sub = files.openFolderAt(kept, "sub");
    EXPECT_GE(sub, 0);
    EXPECT_EQ(files.close(sub), 0);
    EXPECT_EQ(files.close(kept), 0);

    // Eight: the six names the fixture made, plus "." and "..".
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_TRUE(entries.count(".") == 1 && entries.count("..") == 1);
    // A file system may leave an entry's kind unknown; the known ones must be right.
    const std::map<std::string, FileKind> kinds = {
        {"file.csv", FileKind::Regular}, {"sub", FileKind::Directory}, {"to-file", FileKind::Link},
        {"to-sub", FileKind::Link},      {"dangling", FileKind::Link}, {"pipe", FileKind::Other},
    };
    for (const auto& [name, kind] : kinds) {
        ASSERT_EQ(entries.count(name), 1u) << name;
        // An Unknown kind is accepted, since a file system may not report kinds while listing.
        if (entries[name] != FileKind::Unknown) {
            EXPECT_EQ(entries[name], kind) << name;
        }
    }
}

TEST_F(PosixFileSystemTest, AListingThatCannotStartLeavesTheDescriptorOpen) {
    const int fd = files.openForReading(Native(file).constData());
    ASSERT_GE(fd, 0);
    errno = 0;
    // listFolder on a regular file answers null with ENOTDIR.
    EXPECT_EQ(files.listFolder(fd), nullptr);
    EXPECT_EQ(errno, ENOTDIR);
    // The close succeeds only because the failed listing did not close fd.
    EXPECT_EQ(files.close(fd), 0);
}

TEST_F(PosixFileSystemTest, AFileIsWrittenSyncedGivenItsModeAndNamed) {
    const QByteArray target = Native(folder.filePath(u"out.txt"_s));
    const QByteArray temporary = Native(folder.filePath(u".out.tmp"_s));
    // The content is written under a temporary name and renamed to the target only after it has
    // been synced.
    const int fd = files.createNew(temporary, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(files.write(fd, "new", 3), 3);
    // Passing kKeepId for both owner and group must succeed even without privileges.
    EXPECT_EQ(files.changeOwner(fd, FileSystem::kKeepId, FileSystem::kKeepId), 0);
    // The mode set here, after creation, is checked as 0640 under the target name once the rename
    // is done.
    EXPECT_EQ(files.changeMode(fd, 0640), 0);
    EXPECT_EQ(files.sync(fd), 0);
    EXPECT_EQ(files.close(fd), 0);
    // exists and mayWrite answer 0 for yes and -1 for no, as the system calls do.
    EXPECT_EQ(files.exists(temporary), 0);
    EXPECT_EQ(files.mayWrite(temporary), 0);
    EXPECT_EQ(files.rename(temporary, target), 0);
    EXPECT_EQ(files.exists(temporary), -1);
    EXPECT_EQ(ReadAll(folder.filePath(u"out.txt"_s)), "new");
    FileStatus status;
    ASSERT_EQ(files.pathStatus(target, status), 0);
    EXPECT_EQ(status.mode, 0640u);

    // openToOverwrite truncates: writing one byte over "new" leaves "x", not "xew".
    const int again = files.openToOverwrite(target);
    ASSERT_GE(again, 0);
    EXPECT_EQ(files.write(again, "x", 1), 1);
    EXPECT_EQ(files.close(again), 0);
    EXPECT_EQ(ReadAll(folder.filePath(u"out.txt"_s)), "x");
    EXPECT_EQ(files.unlink(target), 0);
    EXPECT_EQ(files.exists(target), -1);
}

// Where the system makes files without a name, one is named through its descriptor's path.
TEST_F(PosixFileSystemTest, AnUnnamedFileGetsANameThroughItsDescriptor) {
    // When the system or file system cannot make unnamed files, errno must be one of these three
    // and the test is skipped.
    const int fd = files.createUnnamed(Native(folder.path()), 0600);
    if (fd < 0) {
        ASSERT_TRUE(errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) << errno;
        GTEST_SKIP() << "no files without a name here";
    }
    EXPECT_EQ(files.write(fd, "unnamed", 7), 7);
    // This path names the file open on fd, so hard-linking it gives the unnamed file a name in the
    // folder.
    const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(fd);
    const QByteArray named = Native(folder.filePath(u"named"_s));
    EXPECT_EQ(files.hardLink(descriptor, named), 0);
    EXPECT_EQ(files.close(fd), 0);
    EXPECT_EQ(ReadAll(folder.filePath(u"named"_s)), "unnamed");
    char link[PATH_MAX];
    const QByteArray toFile = Native(folder.filePath(u"to-file"_s));
    // readLink answers a byte count and the bytes are not terminated, so the array is built from
    // that size; the fixture made the link from the absolute path of file.
    const qsizetype size = files.readLink(toFile, link, sizeof link);
    EXPECT_EQ(QByteArray(link, size), Native(file));
}

TEST(ErrnoText, IsTheSystemsDescription) {
    // Each errno value maps to the C library's own message text.
    EXPECT_EQ(ErrnoText(ENOENT), u"No such file or directory"_s);
    EXPECT_EQ(ErrnoText(ENOSPC), u"No space left on device"_s);
    EXPECT_EQ(ErrnoText(EACCES), u"Permission denied"_s);
}

// The working folder is named by its bytes, whatever its length.
TEST(PosixWorkingFolder, IsTheFolderTheProcessIsIn) {
    TempFolder folder;
    // Deeper than the first buffer the call tries; made, and removed, one folder at a time.
    QList<QByteArray> names;
    // Twenty-five names of 200 bytes each, plus the slashes, make more than 5000 bytes, so the
    // folder is entered by chdir one level at a time.
    for (int level = 0; level < 25; ++level) {
        names.append(QByteArray(200, char('a' + level)));
    }
    folder.writeNamed(names.join('/') + "/f", "");
    // Kept so the process can return to the folder it started in.
    const QByteArray saved = Native(QDir::currentPath());
    QByteArray deep = Native(folder.path());
    ASSERT_EQ(::chdir(deep.constData()), 0);
    for (const QByteArray& name : names) {
        ASSERT_EQ(::chdir(name.constData()), 0);
        deep += "/" + name;
    }
    QByteArray named;
    const int result = SystemFileSystem().workingFolder(named);
    // The process goes back before any check, so a failure cannot leave it in the deep folder.
    ASSERT_EQ(::chdir(saved.constData()), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(named, deep);
    // More than 4096 bytes, so the call had to go past its first buffer to name the folder.
    EXPECT_GT(named.size(), 4096);
}

TEST(FileSystemOverride, InstallsItsFileSystemAndPutsThePreviousOneBack) {
    // What TheFileSystem returns while no override is installed.
    FileSystem& system = SystemFileSystem();
    EXPECT_EQ(&TheFileSystem(), &system);
    FakeFileSystem outer;
    FakeFileSystem inner;
    {
        const FileSystemOverride first(outer);
        EXPECT_EQ(&TheFileSystem(), &outer);
        {
            // Overrides nest; each puts back the one that was in place when it began.
            const FileSystemOverride second(inner);
            EXPECT_EQ(&TheFileSystem(), &inner);
        }
        EXPECT_EQ(&TheFileSystem(), &outer);
    }
    EXPECT_EQ(&TheFileSystem(), &system);
}

}  // namespace
}  // namespace tallowin
