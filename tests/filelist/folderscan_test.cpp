/*
 * Tests the scan that fills a RowList with the files of a folder tree whose names match a
 * wildcard: a folder's own files first, then its subfolders breadth first, each level sorted
 * ignoring case. It also tests the helpers the scan relies on: wildcard matching, file attributes,
 * the directory check, the folder lister and the rule that takes compressed files and archives.
 * FolderScanTest gives each test a temporary tree, a CountingYield and a RecordingErrorReporter
 * that every scan in that test shares. Tests that need refused or failing listings install a
 * FakeFileSystem through a FileSystemOverride, which must be declared before the scan runs.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "core/fileopen.h"
#include "core/paths.h"
#include "core/rowlist.h"
#include "filelist/fileattributes.h"
#include "filelist/folderscan.h"
#include "filelist/scannedname.h"
#include "filelist/wildcard.h"
#include "support/fakefilesystem.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::RowTexts;

using testing::CountingYield;
using testing::FakeFileSystem;
using testing::RecordingErrorReporter;
using testing::TempFolder;

// The rows with the tree's own folder taken off, so expectations read as relative paths.
QStringList RelativeRows(const RowList& list, const TempFolder& tree) {
    // Rows keep list order; a row such as /tmp/t/sub/a.csv under tree /tmp/t becomes sub/a.csv,
    // and a row outside the tree stays absolute.
    QStringList rows = RowTexts(list);
    for (QString& row : rows) {
        // Matching the path plus a slash keeps a sibling such as /tmp/t2/x from being cut as if it
        // were inside /tmp/t.
        if (row.startsWith(tree.path() + u'/')) {
            row.remove(0, tree.path().size() + 1);
        }
    }
    return rows;
}

void MakeFolder(const TempFolder& tree, const QString& relative) {
    // A fatal assertion inside a helper returns only from the helper, so the calling test goes on
    // after a failed mkpath.
    ASSERT_TRUE(QDir().mkpath(tree.filePath(relative)));
}

void MakeLink(const TempFolder& tree, const QString& target, const QString& relative) {
    ASSERT_TRUE(QFile::link(target, tree.filePath(relative)));
}

class FolderScanTest : public ::testing::Test {
protected:
    // An empty folder means the fixture's tree; a caller passes its own folder only to test a form
    // of the starting path, such as one with a trailing slash.
    QStringList scan(const QString& pattern, const QString& folder = {}) {
        RowList list;
        // The yield counter and error reporter are fixture members, so their counts and reports
        // build up over every scan in one test.
        AddFilesInFolderTree(list, folder.isEmpty() ? tree.path() : folder, pattern, events,
                             errors);
        return RelativeRows(list, tree);
    }

    // Each test gets its own temporary tree, which the expectations are written relative to.
    TempFolder tree;
    CountingYield events;
    RecordingErrorReporter errors;
};

TEST_F(FolderScanTest, OwnFilesFirstThenSubFoldersBreadthFirstEachSortedIgnoringCase) {
    tree.write(u"b.csv"_s, "b");
    tree.write(u"A.csv"_s, "a");
    tree.write(u"sub1/deep/z.csv"_s, "z");
    tree.write(u"sub1/x.csv"_s, "x");
    tree.write(u"sub1/W.CSV"_s, "w");
    tree.write(u"Sub2/y.csv"_s, "y");
    tree.write(u"Sub2/more/v.csv"_s, "v");
    tree.write(u"c.txt"_s, "c");

    // Trace: the root gives A.csv then b.csv, and c.txt fails the pattern; level one gives sub1
    // before Sub2, and W.CSV before x.csv inside sub1; level two gives sub1/deep before Sub2/more.
    EXPECT_EQ(scan(u"*.csv"_s),
              (QStringList{u"A.csv"_s, u"b.csv"_s, u"sub1/W.CSV"_s, u"sub1/x.csv"_s,
                           u"Sub2/y.csv"_s, u"sub1/deep/z.csv"_s, u"Sub2/more/v.csv"_s}));
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(FolderScanTest, ExtensionAnswersPickTheFiles) {
    tree.write(u"a.csv"_s, "");
    tree.write(u"b.txt"_s, "");
    tree.write(u"c.CSV"_s, "");
    tree.write(u"~$x.csv"_s, "");
    tree.write(u"noextension"_s, "");
    tree.write(u"d.csvx"_s, "");
    tree.write(u"sub/e.Txt"_s, "");

    struct Case {
        QString pattern;
        QStringList expected;
    };
    // "~$x.csv" is expected in no case, not even for "*.*", so the scan leaves out names beginning
    // with a tilde; "noextension" still matches "*.*".
    const Case cases[] = {
        {u"*.*"_s,
         {u"a.csv"_s, u"b.txt"_s, u"c.CSV"_s, u"d.csvx"_s, u"noextension"_s, u"sub/e.Txt"_s}},
        {u"*.csv"_s, {u"a.csv"_s, u"c.CSV"_s}},
        {u"*.CSV"_s, {u"a.csv"_s, u"c.CSV"_s}},
        {u"*.txt"_s, {u"b.txt"_s, u"sub/e.Txt"_s}},
        {u"*.c?v"_s, {u"a.csv"_s, u"c.CSV"_s}},
        {u"*.doc"_s, {}},
    };
    // Each case builds a fresh RowList over the same tree, so rows never carry over from one
    // pattern to the next.
    for (const Case& c : cases) {
        EXPECT_EQ(scan(c.pattern), c.expected) << c.pattern.toStdString();
    }
}

TEST_F(FolderScanTest, HiddenFilesAndHiddenFoldersAreScanned) {
    tree.write(u".hidden.csv"_s, "");
    tree.write(u".config/inner.csv"_s, "");
    tree.write(u"shown.csv"_s, "");

    // A leading dot does not hide a name from the scan, and ".hidden.csv" sorts before
    // "shown.csv".
    EXPECT_EQ(scan(u"*.csv"_s),
              (QStringList{u".hidden.csv"_s, u"shown.csv"_s, u".config/inner.csv"_s}));
}

TEST_F(FolderScanTest, ALinkLoopEndsAndNoFolderIsEnteredTwice) {
    tree.write(u"top.csv"_s, "");
    tree.write(u"a/inner.csv"_s, "");
    MakeLink(tree, tree.path(), u"a/back-to-top"_s);
    MakeLink(tree, tree.filePath(u"a"_s), u"a/itself"_s);

    // One link points back to the top and one to its own folder; each real folder is entered once,
    // so the scan ends with no repeated rows and reports nothing.
    EXPECT_EQ(scan(u"*.csv"_s), (QStringList{u"top.csv"_s, u"a/inner.csv"_s}));
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(FolderScanTest, LinksToFoldersAreFollowedOnceAndLinksToFilesAreFiles) {
    TempFolder elsewhere;
    elsewhere.write(u"outside.csv"_s, "");
    tree.write(u"real.csv"_s, "");
    MakeLink(tree, elsewhere.path(), u"linked"_s);
    MakeLink(tree, tree.filePath(u"real.csv"_s), u"alias.csv"_s);
    MakeLink(tree, tree.filePath(u"gone.csv"_s), u"dangling.csv"_s);

    // The linked outside folder is entered at level one; "alias.csv", a link to a file, counts as
    // a file and sorts before "real.csv"; "dangling.csv" points at nothing and gives no row.
    EXPECT_EQ(scan(u"*.csv"_s),
              (QStringList{u"alias.csv"_s, u"real.csv"_s, u"linked/outside.csv"_s}));
}

TEST_F(FolderScanTest, OnlyRegularFilesAreFiles) {
    tree.write(u"plain.csv"_s, "");
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.filePath(u"pipe.csv"_s)).constData(), 0600), 0);
    MakeFolder(tree, u"folder.csv"_s);

    // A FIFO and a folder both named to match "*.csv" are not regular files, so only "plain.csv"
    // is listed.
    EXPECT_EQ(scan(u"*.csv"_s), QStringList{u"plain.csv"_s});
}

// A folder the system will not open for this user is left out with all below it, and said,
// whether the scan opens it by its path or from its parent; one gone since its parent was
// listed leaves nothing out and is passed over. The scan goes on either way.
TEST_F(FolderScanTest, AFolderThatCannotBeListedIsReportedAndAGoneOneIsNot) {
    tree.write(u"a.csv"_s, "");
    tree.write(u"locked/hidden-away.csv"_s, "");
    tree.write(u"open/b.csv"_s, "");
    tree.write(u"open/gone/c.csv"_s, "");
    tree.write(u"open/shut/d.csv"_s, "");
    tree.write(u"z/e.csv"_s, "");
    FakeFileSystem files;
    files.refuseOpen(tree.filePath(u"locked"_s), EACCES);
    files.refuseOpen(tree.filePath(u"open/gone"_s), ENOENT);
    files.refuseOpen(tree.filePath(u"open/shut"_s), EPERM);
    const FileSystemOverride installed(files);

    // Trace: the root gives a.csv; at level one "locked" is refused, then open/b.csv and z/e.csv
    // are found; at level two both "gone" and "shut" are refused, so c.csv and d.csv never appear.
    EXPECT_EQ(scan(u"*.csv"_s), (QStringList{u"a.csv"_s, u"open/b.csv"_s, u"z/e.csv"_s}));
    QStringList described;
    for (const testing::ReportedError& report : errors.reports) {
        described.append(report.description);
        // Every report from the scan carries the same location constant.
        EXPECT_EQ(report.location, kFolderScanLocation);
    }
    // Each report reads "Cannot list folder", the path without a trailing slash, then the system's
    // error text; the ENOENT folder yields no report.
    EXPECT_EQ(described, (QStringList{u"Cannot list folder "_s + tree.filePath(u"locked"_s) +
                                          u": Permission denied"_s,
                                      u"Cannot list folder "_s + tree.filePath(u"open/shut"_s) +
                                          u": Operation not permitted"_s}));
    EXPECT_EQ(files.openCount(), 0);
}

TEST_F(FolderScanTest, AStartingFolderThatCannotBeListedIsReported) {
    tree.write(u"a.csv"_s, "");
    FakeFileSystem files;
    files.refuseOpen(tree.path(), EACCES);
    const FileSystemOverride installed(files);

    // The starting folder is given with a trailing slash, yet the report at 187 names it without
    // one.
    EXPECT_EQ(scan(u"*.csv"_s, tree.path() + u"/"_s), QStringList());
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].description,
              u"Cannot list folder "_s + tree.path() + u": Permission denied"_s);
}

// A listing that fails part-way is reported once, naming the folder, and what it gave
// before failing is still scanned, as is every other folder.
TEST_F(FolderScanTest, AListingThatFailsPartWayIsReportedAndWhatItGaveIsKept) {
    tree.write(u"a.csv"_s, "");
    tree.write(u"failing/b.csv"_s, "");
    tree.write(u"failing/inner/c.csv"_s, "");
    tree.write(u"other/d.csv"_s, "");
    FakeFileSystem files;
    files.failListing(tree.filePath(u"failing"_s), EIO);
    const FileSystemOverride installed(files);

    // Trace: the root gives a.csv; level one gives failing/b.csv, read before the listing failed,
    // then other/d.csv; "failing/inner" was still found and is entered at level two, giving its
    // c.csv last.
    EXPECT_EQ(scan(u"*.csv"_s), (QStringList{u"a.csv"_s, u"failing/b.csv"_s, u"other/d.csv"_s,
                                             u"failing/inner/c.csv"_s}));
    ASSERT_EQ(errors.reports.size(), 1u);
    // A listing that fails part-way is worded differently from a refused open: the error text
    // comes first, then the folder path with its trailing slash.
    EXPECT_EQ(errors.reports[0].description,
              u"Input/output error: "_s + tree.filePath(u"failing/"_s));
    EXPECT_EQ(files.openCount(), 0);
}

// The system's own refusal, which only a process without privilege meets.
TEST_F(FolderScanTest, AFolderWithoutPermissionIsLeftOutAndReported) {
    // A process running as root opens folders whatever their mode, so the refusal cannot be
    // produced there.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root opens every folder";
    }
    tree.write(u"a.csv"_s, "");
    tree.write(u"locked/hidden-away.csv"_s, "");
    ASSERT_EQ(::chmod(QFile::encodeName(tree.filePath(u"locked"_s)).constData(), 0), 0);

    // The rows are kept before the mode is restored, so the restore runs even when a later fatal
    // assertion ends the test, and the temporary folder can then be removed.
    const QStringList rows = scan(u"*.csv"_s);
    ::chmod(QFile::encodeName(tree.filePath(u"locked"_s)).constData(), 0755);

    EXPECT_EQ(rows, QStringList{u"a.csv"_s});
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].description,
              u"Cannot list folder "_s + tree.filePath(u"locked"_s) + u": Permission denied"_s);
}

// Names as the system gives them: every one is a name the user may have, so every one is
// scanned, kept exactly (the file opens by it) and shown with the fallback of file content.
TEST_F(FolderScanTest, EveryNameIsScannedWhateverItsBytes) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString shown;
    };
    const Case cases[] = {
        {"plain", "plain", u"plain"_s},
        {"Latin-1 bytes", "caf\xE9", u"caf\u00e9"_s},
        {"a lone UTF-8 lead byte", "x\xC3", u"x\u00c3"_s},
        {"UTF-8",
         "donn\xC3\xA9"
         "es",
         u"donn\u00e9es"_s},
        {"a question mark", "what?", u"what?"_s},
        {"a tab", "tab\there", u"tab\there"_s},
        {"a line end", "line\nend", u"line\nend"_s},
        {"a CR", "cr\rhere", u"cr\rhere"_s},
        {"a bell", "bell\x07", u"bell\u0007"_s},
        {"a C1 control", "c1\xC2\x85", u"c1\u0085"_s},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // The subfolder is named with the same bytes, so both a file name and a folder name with
        // those bytes are tested.
        const QString file = folder.writeNamed(c.bytes + ".csv", c.bytes + " own");
        const QString inner = folder.writeNamed(c.bytes + "/in.csv", c.bytes + " inner");

        RowList list;
        AddFilesInFolderTree(list, folder.path(), u"*.csv"_s, events, errors);

        // Each row is exactly the path writeNamed returned, with no decoding, and the folder's own
        // file comes before the file in its subfolder.
        EXPECT_EQ(RowTexts(list), (QStringList{file, inner})) << c.name;
        // ShownPath decodes the name for display: valid UTF-8 as UTF-8, and other bytes one
        // character per byte, as "caf\xE9" shown as "café" and a lone 0xC3 as "Ã"; control
        // characters are kept.
        EXPECT_EQ(ShownPath(file), folder.path() + u'/' + c.shown + u".csv"_s) << c.name;
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Reading each row back proves the kept name opens the file it came from: row 0 holds
            // " own" and row 1 holds " inner".
            EXPECT_EQ(ReadFileBytes(list.text(i)), c.bytes + (i == 0 ? " own" : " inner"))
                << c.name;
        }
    }
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(FolderScanTest, EveryFileOfADeepChainOfFoldersIsFoundInOrder) {
    constexpr int kDepth = 300;
    QString relative;
    QStringList expected;
    for (int level = 0; level < kDepth; ++level) {
        relative += u"d/"_s;
        // tree.write returns the absolute path, so each level adds one expected row; breadth-first
        // order gives level 0 first, down to level 299.
        expected.append(tree.write(relative + u"f.csv"_s, QByteArray::number(level)));
    }

    RowList list;
    AddFilesInFolderTree(list, tree.path(), u"*.csv"_s, events, errors);

    EXPECT_EQ(RowTexts(list), expected);
    EXPECT_TRUE(errors.reports.empty());
}

// The system takes paths up to PATH_MAX bytes; what lies deeper cannot be opened by its path,
// and the scan says so instead of leaving it out without a word.
TEST_F(FolderScanTest, AFolderWhosePathIsTooLongIsReportedNotSkipped) {
    // Each step adds a 200-byte name and a slash, 201 bytes, until the relative part alone reaches
    // PATH_MAX, so deep.csv lies beyond what can be opened by its path.
    const QByteArray name(200, 'n');
    QByteArray relative;
    while (relative.size() < PATH_MAX) {
        relative += name + '/';
    }
    tree.writeNamed(relative + "deep.csv", "deep");
    tree.writeNamed("top.csv", "top");

    EXPECT_EQ(scan(u"*.csv"_s), QStringList{u"top.csv"_s});
    ASSERT_FALSE(errors.reports.empty());
    // Only the first report is checked, and only for the words "too long" in any case.
    EXPECT_TRUE(errors.reports.front().description.contains(u"too long"_s, Qt::CaseInsensitive))
        << errors.reports.front().description.toStdString();
}

TEST_F(FolderScanTest, ADroppedRootStyleFolderWithTrailingSeparatorGivesSingleSeparators) {
    tree.write(u"sub/a.csv"_s, "");

    RowList list;
    AddFilesInFolderTree(list, tree.path() + u"/"_s, u"*.*"_s, events, errors);

    // A starting folder given with a trailing slash yields "/sub/a.csv" after the folder path, not
    // a doubled separator.
    EXPECT_EQ(RowTexts(list), QStringList{tree.path() + u"/sub/a.csv"_s});
}

TEST_F(FolderScanTest, ScanYieldsToTheWindowWhileItRuns) {
    for (int i = 0; i < 5; ++i) {
        tree.write(u"f%1/a.csv"_s.arg(i), "");
    }
    scan(u"*.csv"_s);
    // The root and five subfolders are scanned; the test requires at least five yields, not an
    // exact count.
    EXPECT_GE(events.count, 5);
}

TEST_F(FolderScanTest, GetSubDirectoriesWithoutRecursionAddsOneLevel) {
    tree.write(u"one/two/deep.csv"_s, "");
    MakeFolder(tree, u"other"_s);
    QStringList folders{tree.path() + u"/"_s};

    FolderScanner scanner(events, errors);
    // The second argument turns recursion off: only the children of the listed folder are
    // appended, each ending in a slash, so "one/two" is not added.
    scanner.GetSubDirectories2016(folders, false);

    EXPECT_EQ(folders, (QStringList{tree.path() + u"/"_s, tree.path() + u"/one/"_s,
                                    tree.path() + u"/other/"_s}));
}

TEST_F(FolderScanTest, AMissingStartingFolderIsRemovedAndAFileStaysUnentered) {
    const QString file = tree.write(u"file.csv"_s, "");
    const QString missing = tree.filePath(u"missing"_s) + u"/"_s;
    QStringList folders{missing, file + u"/"_s, tree.path() + u"/"_s};

    FolderScanner scanner(events, errors);
    // With recursion on, a folder that does not exist is dropped from the list without a report; a
    // file written as a folder stays, since it is kept but never entered.
    scanner.GetSubDirectories2016(folders, true);

    EXPECT_EQ(folders, (QStringList{file + u"/"_s, tree.path() + u"/"_s}));
    // Listing inside a path that is a file gives an empty list rather than an error.
    EXPECT_TRUE(scanner.ListFilesInFolder(file, u"*.*"_s).isEmpty());
    EXPECT_TRUE(errors.reports.empty());
}

TEST(ListFilesInFolder, GivesRegularFilesSortedIgnoringCaseHiddenIncluded) {
    TempFolder folder;
    folder.write(u"b.csv"_s, "");
    folder.write(u"A.csv"_s, "");
    folder.write(u".h.csv"_s, "");
    folder.write(u"sub/c.csv"_s, "");

    // The free function returns bare names, not paths, only for regular files directly in the
    // folder; ".h.csv" sorts first because '.' comes before letters.
    EXPECT_EQ(ListFilesInFolder(folder.path(), u"*.*"_s),
              (QStringList{u".h.csv"_s, u"A.csv"_s, u"b.csv"_s}));
    // An absent folder gives an empty list.
    EXPECT_TRUE(ListFilesInFolder(folder.filePath(u"absent"_s), u"*.*"_s).isEmpty());
}

TEST(FileAttributes, AreComputedFromTheFileItself) {
    TempFolder folder;
    const QString file = folder.write(u"plain.txt"_s, "x");
    const QString hidden = folder.write(u".hidden"_s, "x");
    const QString readOnly = folder.write(u"readonly.txt"_s, "x");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    ASSERT_TRUE(QDir().mkpath(folder.filePath(u".hiddendir"_s)));
    ASSERT_TRUE(QFile::link(folder.filePath(u".hiddendir"_s), folder.filePath(u"link"_s)));

    struct Case {
        QString path;
        std::optional<int> expected;
    };
    // The result is empty for a missing or empty path; a leading dot gives Hidden and mode 0444
    // gives ReadOnly; a trailing slash changes nothing; the link to ".hiddendir" is Directory and
    // ReparsePoint but not Hidden, because its own name "link" has no leading dot.
    const Case cases[] = {
        {file, 0},
        {hidden, FileAttribute::Hidden},
        {readOnly, FileAttribute::ReadOnly},
        {folder.filePath(u".hiddendir"_s), FileAttribute::Directory | FileAttribute::Hidden},
        {folder.filePath(u".hiddendir/"_s), FileAttribute::Directory | FileAttribute::Hidden},
        {folder.filePath(u"link"_s), FileAttribute::Directory | FileAttribute::ReparsePoint},
        {folder.filePath(u"link/"_s), FileAttribute::Directory | FileAttribute::ReparsePoint},
        {folder.filePath(u"absent"_s), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileAttributes(c.path), c.expected) << c.path.toStdString();
    }
}

TEST(FileTests, IsDirectory) {
    TempFolder folder;
    const QString file = folder.write(u"a.csv"_s, "x");
    ASSERT_TRUE(QFile::link(file, folder.filePath(u"to-file"_s)));
    ASSERT_TRUE(QFile::link(folder.path(), folder.filePath(u"to-folder"_s)));
    ASSERT_TRUE(QFile::link(folder.filePath(u"nothing"_s), folder.filePath(u"dangling"_s)));
    const QString pipe = folder.filePath(u"pipe"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    struct Case {
        QString path;
        bool directory;
    };
    // Links are followed: one to a folder counts as a directory, while one to a file, one to
    // nothing, a FIFO, an absent or empty path, and a path far longer than the system takes all
    // give false rather than an error.
    const Case cases[] = {
        {file, false},
        {folder.path(), true},
        {folder.filePath(u"to-file"_s), false},
        {folder.filePath(u"to-folder"_s), true},
        {folder.filePath(u"dangling"_s), false},
        {pipe, false},
        {folder.filePath(u"absent"_s), false},
        {QString(), false},
        {u"/"_s + QString(5000, u'n'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDirectory(c.path), c.directory) << c.path.left(80).toStdString();
    }
}

TEST(MatchesWildcard, IgnoresCaseAndTreatsStarDotStarAsEverything) {
    struct Case {
        QString name;
        QString pattern;
        bool matches;
    };
    // The pattern must reach the end of the name, so "a.csv.bak" fails "*.csv"; "*.*" and
    // "report.*" also match names without a dot; "?" takes exactly one character; case is ignored
    // beyond ASCII; an empty name matches "*".
    const Case cases[] = {
        {u"a.csv"_s, u"*.csv"_s, true},
        {u"A.CSV"_s, u"*.csv"_s, true},
        {u"a.csv.bak"_s, u"*.csv"_s, false},
        {u"a.csvx"_s, u"*.csv"_s, false},
        {u"noext"_s, u"*.*"_s, true},
        {u".hidden"_s, u"*.*"_s, true},
        {u"a.b.c"_s, u"*.c"_s, true},
        {u"abc"_s, u"a?c"_s, true},
        {u"ac"_s, u"a?c"_s, false},
        {u"\u00c9T\u00c9.txt"_s, u"\u00e9t\u00e9.*"_s, true},
        {u"report"_s, u"report.*"_s, true},
        {u"a.csv"_s, u"*.txt"_s, false},
        {u""_s, u"*"_s, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches)
            << c.name.toStdString() << " ~ " << c.pattern.toStdString();
    }
}

}  // namespace
}  // namespace tallowin

namespace tallowin {
namespace {

TEST(TakeScannedName, CompressedFormsOfTheExtensionAndEveryArchive) {
    const struct {
        const char16_t* name;
        const char16_t* pattern;
        bool taken;
        const char16_t* members;  // nullptr: every member (or not an archive)
    } cases[] = {
        {u"a.csv", u"*.csv", true, nullptr},
        {u"a.CSV.GZ", u"*.csv", true, nullptr},
        {u"a.csv.bz2", u"*.csv", true, nullptr},
        {u"a.csv.xz", u"*.csv", true, nullptr},
        {u"a.csv.zst", u"*.csv", true, nullptr},
        {u"a.csv.lz4", u"*.csv", true, nullptr},
        {u"a.txt.gz", u"*.csv", false, nullptr},
        {u"a.csv.gz.txt", u"*.csv", false, nullptr},
        {u"a.csvgz", u"*.csv", false, nullptr},
        {u"logs.zip", u"*.csv", true, u"csv"},
        {u"logs.7z", u"*.log", true, u"log"},
        {u"logs.tar.gz", u"*.csv", true, u"csv"},
        {u"logs.TGZ", u"*.csv", true, u"csv"},
        // An archive that the pattern names itself is read whole.
        {u"logs.zip", u"*.zip", true, nullptr},
        {u"logs.zip", u"*.*", true, nullptr},
        {u"a.txt.gz", u"*.*", true, nullptr},
    };
    for (const auto& c : cases) {
        const ScannedName taken = TakeScannedName(c.name, c.pattern);
        const std::string label = QString::fromUtf16(c.name).toStdString() + " " +
                                  QString::fromUtf16(c.pattern).toStdString();
        EXPECT_EQ(taken.taken, c.taken) << label;
        EXPECT_EQ(taken.memberExtension,
                  c.members == nullptr ? QString() : QString::fromUtf16(c.members))
            << label;
        // A null extension and an empty one are different: null means no limit on members, so an
        // empty string would fail this check.
        EXPECT_EQ(taken.memberExtension.isNull(), c.members == nullptr) << label;
    }
}

TEST_F(FolderScanTest, TakesCompressedFilesAndArchivesRememberingWhichMembersToRead) {
    tree.write(u"a.csv"_s, "a");
    tree.write(u"b.csv.gz"_s, "b");
    tree.write(u"c.txt.gz"_s, "c");
    tree.write(u"d.zip"_s, "d");
    tree.write(u"notes.txt"_s, "n");
    tree.write(u"sub/e.tar.xz"_s, "e");
    tree.write(u"sub/~f.csv.gz"_s, "f");
    RowList list;
    AddFilesInFolderTree(list, tree.path(), u"*.csv"_s, events, errors);
    // b.csv.gz is taken and c.txt.gz is not; d.zip and sub/e.tar.xz are taken as archives;
    // sub/~f.csv.gz is dropped for its leading tilde, even though it is compressed.
    EXPECT_EQ(RelativeRows(list, tree),
              (QStringList{u"a.csv"_s, u"b.csv.gz"_s, u"d.zip"_s, u"sub/e.tar.xz"_s}));
    // The list keeps each archive's member extension, looked up by the row's full path.
    EXPECT_EQ(list.memberExtension(tree.filePath(u"d.zip"_s)), u"csv"_s);
    EXPECT_EQ(list.memberExtension(tree.filePath(u"sub/e.tar.xz"_s)), u"csv"_s);
    EXPECT_TRUE(list.memberExtension(tree.filePath(u"a.csv"_s)).isNull());
    list.clearRows();
    // clearRows also drops the kept member extensions, so a later scan starts with no stale
    // entries.
    EXPECT_TRUE(list.memberExtension(tree.filePath(u"d.zip"_s)).isNull());

    // Every file, and every member of every archive.
    AddFilesInFolderTree(list, tree.path(), u"*.*"_s, events, errors);
    // Six rows: a.csv, b.csv.gz, c.txt.gz, d.zip, notes.txt and sub/e.tar.xz; the tilde file is
    // still left out.
    EXPECT_EQ(list.size(), 6);
    EXPECT_TRUE(list.memberExtension(tree.filePath(u"d.zip"_s)).isNull());
}

}  // namespace
}  // namespace tallowin
