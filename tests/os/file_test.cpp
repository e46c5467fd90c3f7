#include <gtest/gtest.h>

#include <QFile>
#include <cerrno>
#include <cstdio>

#include "core/blockreader.h"
#include "core/fileopen.h"
#include "os/file.h"
#include "os/filesystem.h"
#include "support/fakefilesystem.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakeFileSystem;
using testing::TempFolder;

// A read that a signal interrupts is made again: every reader over File sees all the bytes
// and never the interruption, however often it comes.
TEST(File, ReadsThatASignalInterruptsAreMadeAgain) {
    TempFolder folder;
    const QByteArray content = "one\ntwo\nthree\n";
    const QString path = folder.write(u"f.txt"_s, content);
    FakeFileSystem files;
    const FileSystemOverride installed(files);

    files.interruptReads(path, 3);
    File file(files.openForReading(QFile::encodeName(path).constData()));
    char buffer[64];
    EXPECT_EQ(file.read(buffer, sizeof buffer), content.size());
    EXPECT_EQ(QByteArray(buffer, qsizetype(content.size())), content);

    files.interruptReads(path, 5);
    EXPECT_EQ(ReadFileBytes(path), content);

    files.interruptReads(path, 5);
    QStringList lines;
    ForEachLineOfFile(path, [&](QStringView line) { lines.append(line.toString()); });
    EXPECT_EQ(lines, (QStringList{u"one"_s, u"two"_s, u"three"_s}));
}

// Any other failure is the caller's to describe: -1 with errno set.
TEST(File, OtherReadFailuresReachTheCaller) {
    TempFolder folder;
    const QString path = folder.write(u"f.txt"_s, "abcdef");
    FakeFileSystem files;
    const FileSystemOverride installed(files);
    files.failReadAfter(path, 2, EIO);
    File file(files.openForReading(QFile::encodeName(path).constData()));
    char buffer[8];
    EXPECT_EQ(file.read(buffer, sizeof buffer), 2);
    errno = 0;
    EXPECT_EQ(file.read(buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EIO);
}

// The descriptor is closed once, by the File that holds it last, whether it was moved or not.
TEST(File, ClosesItsDescriptorOnceWhenItEnds) {
    TempFolder folder;
    const QString path = folder.write(u"f.txt"_s, "x");
    FakeFileSystem files;
    const FileSystemOverride installed(files);
    {
        File first(files.openForReading(QFile::encodeName(path).constData()));
        EXPECT_EQ(files.openCount(), 1);
        File second = std::move(first);
        File third(files.openForReading(QFile::encodeName(path).constData()));
        EXPECT_EQ(files.openCount(), 2);
        third = std::move(second);
        EXPECT_EQ(files.openCount(), 1);
        EXPECT_EQ(third.seek(0, SEEK_END), 1);
    }
    EXPECT_EQ(files.openCount(), 0);
    // A refused open leaves nothing to close.
    files.refuseOpen(path, EACCES);
    { File refused(files.openForReading(QFile::encodeName(path).constData())); }
    EXPECT_EQ(files.openCount(), 0);
}

}  // namespace
}  // namespace tallowin
