/*
 * Exercises the file-list commands against fake dialogs, settings and error reports, and a fake
 * host whose row list, busy pointer and log of busy changes the tests read back. Each test queues
 * the answers the fake dialogs will give and calls one command with a handler name, which error
 * reports carry as their location. It then checks the rows left, the dialogs recorded in order and
 * any stored settings. A dialog with no queued answer acts as cancelled, which several tests use
 * to show that a cancelled step adds, stores or changes nothing. MoveFileRow is tested on a bare
 * RowList.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/rowlist.h"
#include "filelist/filelistcommands.h"
#include "support/fakehost.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::RowTexts;

using testing::FakeHost;
using testing::FakePlatform;
using testing::ShownDialog;
using testing::TempFolder;

// Shares one FakePlatform and one FakeHost per test; the reference members alias the host's state,
// so tests can seed rows or the busy flag and read them back directly.
class FileListCommandsTest : public ::testing::Test {
protected:
    // Built fresh on each call from the fixture's fakes; the same host object fills both host
    // slots of the context.
    FileListContext context() { return {fake.platform, host, host}; }
    // Appends in the given order after any rows already there, to seed the list before a command
    // runs.
    void setRows(const QStringList& rows) {
        for (const QString& row : rows) {
            list.appendRow(row);
        }
    }

    FakePlatform fake;
    FakeHost host;
    RowList& list = host.files;
    bool& busy = host.busyPointer;
    std::vector<bool>& busyChanges = host.busyChanges;
};

TEST_F(FileListCommandsTest, AddCsvFilesAppendsEveryChosenPathInOrder) {
    // The answers include a duplicate, a doubled slash and a non-CSV file: duplicates and non-CSV
    // picks are kept, and /data//a.csv is stored as /data/a.csv.
    fake.dialogs.openFileAnswers.enqueue(
        {u"/data/b.csv"_s, u"/data//a.csv"_s, u"/data/b.csv"_s, u"/data/notes.txt"_s});
    auto ctx = context();

    AddCsvFiles(ctx, u"Form1.PushButton1_Click"_s);

    EXPECT_EQ(RowTexts(list), (QStringList{u"/data/b.csv"_s, u"/data/a.csv"_s, u"/data/b.csv"_s,
                                           u"/data/notes.txt"_s}));
    // Only one open-files dialog is expected. Its first filter covers plain and compressed CSV
    // files and archives, followed by plain CSV and all files.
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].kind, ShownDialog::Kind::OpenFiles);
    EXPECT_EQ(fake.dialogs.shown[0].text, u"Add File(s) - Hold Ctrl to select multiple files"_s);
    EXPECT_EQ(fake.dialogs.shown[0].filters,
              (QStringList{u"CSV Files and Archives (*.csv *.csv.gz *.csv.bz2 *.csv.xz *.csv.zst "
                           "*.csv.lz4 *.zip *.7z *.tar *.tgz *.tbz *.tbz2 *.txz *.tzst *.tlz4 "
                           "*.tar.gz *.tar.bz2 *.tar.xz *.tar.zst *.tar.lz4)"_s,
                           u"CSV Files (*.csv)"_s, u"All Files (*)"_s}));
}

TEST_F(FileListCommandsTest, AddCsvFilesCancelledAddsNothing) {
    // No answer is queued, so the picker is cancelled; the earlier row must stay and no error may
    // be reported.
    setRows({u"/kept.csv"_s});
    auto ctx = context();

    AddCsvFiles(ctx, u"Form1.PushButton1_Click"_s);

    EXPECT_EQ(RowTexts(list), QStringList{u"/kept.csv"_s});
    EXPECT_TRUE(fake.errors.reports.empty());
}

TEST_F(FileListCommandsTest, LoadListOfFilesShowsTheFormatThenReadsEachListFile) {
    TempFolder folder;
    // One list ends lines with CR LF and the other with bare LF; both must yield plain paths.
    const QString first = folder.write(u"first.txt"_s, "/x/1.csv\r\n/x/2.csv\r\n");
    const QString second = folder.write(u"second.txt"_s, "/y/3.csv\n/y/4.csv\n");
    // The middle answer does not exist and the last has a doubled slash: the missing one only
    // brings a File not found message, and the other two are still read in order.
    fake.dialogs.openFileAnswers.enqueue(
        {first, folder.filePath(u"missing.txt"_s), folder.path() + u"//second.txt"_s});
    auto ctx = context();

    LoadListOfFiles(ctx, u"Form1.PushButton21_Click"_s);

    EXPECT_EQ(RowTexts(list),
              (QStringList{u"/x/1.csv"_s, u"/x/2.csv"_s, u"/y/3.csv"_s, u"/y/4.csv"_s}));
    // In order: the format hint, the picker limited to All Files, then the File not found notice
    // for missing.txt.
    ASSERT_EQ(fake.dialogs.shown.size(), 3u);
    EXPECT_EQ(fake.dialogs.shown[0].text,
              u"File should look like:\r/home/user/lists/1.txt\r/home/user/lists/2.txt\retc."_s);
    EXPECT_EQ(fake.dialogs.shown[0].caption, fake.platform.shortTitle);
    EXPECT_EQ(fake.dialogs.shown[1].text, u"Add File(s) - Hold Ctrl to select multiple files"_s);
    EXPECT_EQ(fake.dialogs.shown[1].filters, QStringList{u"All Files (*)"_s});
    EXPECT_EQ(fake.dialogs.shown[2].text, u"File not found"_s);
    EXPECT_TRUE(fake.errors.reports.empty());
}

TEST_F(FileListCommandsTest, AnUnreadableListFileIsReportedAndTheNextIsRead) {
    TempFolder folder;
    const QString good = folder.write(u"good.txt"_s, "/z/1.csv");
    // The folder itself is picked first as a list file; reading it must fail and be reported, and
    // the good file after it must still load.
    fake.dialogs.openFileAnswers.enqueue({folder.path(), good});
    auto ctx = context();

    LoadListOfFiles(ctx, u"Form1.PushButton21_Click"_s);

    EXPECT_EQ(RowTexts(list), QStringList{u"/z/1.csv"_s});
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    // The report carries the handler name passed in as its location and the folder path in its
    // description.
    EXPECT_EQ(fake.errors.reports[0].location, u"Form1.PushButton21_Click"_s);
    EXPECT_EQ(fake.errors.reports[0].line, 104);
    EXPECT_TRUE(fake.errors.reports[0].description.contains(folder.path()));
}

// The tree holds a CSV, a TXT, a name starting with ~$ and an upper-case CSV in a subfolder; the
// ~$ file is never among the expected rows, even for the * answer.
class AddAllFilesInFolderTest : public FileListCommandsTest {
protected:
    AddAllFilesInFolderTest() {
        tree.write(u"a.csv"_s, "");
        tree.write(u"b.txt"_s, "");
        tree.write(u"~$x.csv"_s, "");
        tree.write(u"sub/c.CSV"_s, "");
    }
    void run() {
        auto ctx = context();
        AddAllFilesInFolder(ctx, u"Form1.PushButton5_Click"_s);
    }
    // Joins with a plain slash, the way the command is expected to spell the paths it adds.
    QString at(const QString& name) const { return tree.path() + u"/"_s + name; }

    TempFolder tree;
};

TEST_F(AddAllFilesInFolderTest, AsksForTheExtensionWithTheStoredOneAndCsvByDefault) {
    struct Case {
        std::optional<QString> stored;
        QString preset;
    };
    // Without a stored Extension setting the prompt is preset to csv; with one, it is preset to
    // that value.
    const Case cases[] = {{std::nullopt, u"csv"_s}, {u"txt"_s, u"txt"_s}};
    for (const Case& c : cases) {
        // Fresh fakes per case, so a setting from one case cannot leak into the next; no input is
        // queued, so the prompt is cancelled.
        FakePlatform local;
        if (c.stored) {
            local.settings.values.insert(u"Extension"_s, *c.stored);
        }
        FakeHost idle;
        FileListContext ctx{local.platform, idle, idle};
        AddAllFilesInFolder(ctx, u"Form1.PushButton5_Click"_s);
        ASSERT_EQ(local.dialogs.shown.size(), 1u);
        EXPECT_EQ(local.dialogs.shown[0].kind, ShownDialog::Kind::Input);
        EXPECT_EQ(local.dialogs.shown[0].text,
                  u"Enter file extension to load:\r\r(* for all files, txt for all txt files, "
                  u"doc for all doc files, etc.)"_s);
        EXPECT_EQ(local.dialogs.shown[0].caption, local.platform.shortTitle);
        EXPECT_EQ(local.dialogs.shown[0].preset, c.preset);
        EXPECT_TRUE(local.settings.writes.empty()) << "a cancelled prompt stores nothing";
    }
}

TEST_F(AddAllFilesInFolderTest, TheAnswerPicksTheFiles) {
    struct Case {
        QString answer;
        QStringList rows;
    };
    // Extensions match without regard to case, and the search reaches into sub for c.CSV.
    const Case cases[] = {
        {u"*"_s, {u"a.csv"_s, u"b.txt"_s, u"sub/c.CSV"_s}},
        {u"csv"_s, {u"a.csv"_s, u"sub/c.CSV"_s}},
        {u"CSV"_s, {u"a.csv"_s, u"sub/c.CSV"_s}},
        {u"txt"_s, {u"b.txt"_s}},
    };
    for (const Case& c : cases) {
        // The fixture's list and fakes persist across cases, so rows are cleared and a fresh pair
        // of answers is queued before each run.
        list.clearRows();
        fake.dialogs.inputs.enqueue(c.answer);
        fake.dialogs.folderAnswers.enqueue(tree.path());
        run();
        QStringList expected;
        for (const QString& name : c.rows) {
            expected.append(at(name));
        }
        EXPECT_EQ(RowTexts(list), expected) << c.answer.toStdString();
    }
}

TEST_F(AddAllFilesInFolderTest, StoresTheExtensionEvenWhenTheFolderChoiceIsCancelled) {
    // A previous folder is stored and no folder answer is queued, so the browse dialog is
    // cancelled after the extension has been given.
    fake.settings.values.insert(u"LastFolder"_s, u"/previous/place"_s);
    fake.dialogs.inputs.enqueue(u"txt"_s);

    run();

    EXPECT_EQ(fake.settings.values.value(u"Extension"_s), u"txt"_s);
    // The extension is stored as soon as it is answered, but the folder setting keeps its old
    // value because no folder was chosen.
    EXPECT_EQ(fake.settings.values.value(u"LastFolder"_s), u"/previous/place"_s);
    ASSERT_EQ(fake.dialogs.shown.size(), 2u);
    EXPECT_EQ(fake.dialogs.shown[1].kind, ShownDialog::Kind::BrowseFolder);
    EXPECT_EQ(fake.dialogs.shown[1].text, u"Please select folder:"_s);
    EXPECT_EQ(fake.dialogs.shown[1].preset, u"/previous/place"_s);
    EXPECT_TRUE(list.isEmpty());
    // No scan took place, so the busy pointer was never switched on.
    EXPECT_TRUE(busyChanges.empty());
}

TEST_F(AddAllFilesInFolderTest, StoresTheChosenFolderAndShowsTheBusyPointerDuringTheScan) {
    fake.dialogs.inputs.enqueue(u"csv"_s);
    fake.dialogs.folderAnswers.enqueue(tree.path());
    bool busyWhileScanning = false;
    // Each yield during the scan samples the host's busy flag; one true sample is enough.
    fake.events.onYield = [&](int) { busyWhileScanning = busyWhileScanning || busy; };

    run();

    EXPECT_EQ(fake.settings.values.value(u"LastFolder"_s), tree.path());
    EXPECT_EQ(fake.settings.values.value(u"Extension"_s), u"csv"_s);
    EXPECT_TRUE(busyWhileScanning);
    // Switched on once and then off once around the scan.
    EXPECT_EQ(busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(RowTexts(list), (QStringList{at(u"a.csv"_s), at(u"sub/c.CSV"_s)}));
}

TEST_F(FileListCommandsTest, RemoveFilenamesByTextIgnoringCase) {
    // abc matches without regard to case, so it is found in xABCx and ABC but not in abd.
    const QStringList rows{u"/d/xABCx.csv"_s, u"/d/abd.csv"_s, u"/d/ABC.csv"_s};
    struct Case {
        RemoveWhen when;
        QString prompt;
        QStringList left;
    };
    const Case cases[] = {
        {RemoveWhen::Containing, u"Remove entries containing: "_s, {u"/d/abd.csv"_s}},
        {RemoveWhen::NotContaining,
         u"Remove entries not containing: "_s,
         {u"/d/xABCx.csv"_s, u"/d/ABC.csv"_s}},
    };
    // Both cases share the fixture, so rows, recorded dialogs and busy changes are reset before
    // each.
    for (const Case& c : cases) {
        list.clearRows();
        setRows(rows);
        fake.dialogs.shown.clear();
        busyChanges.clear();
        fake.dialogs.inputs.enqueue(u"abc"_s);
        auto ctx = context();
        RemoveFilenames(ctx, c.when, u"Form1.PushButton3_Click"_s);
        EXPECT_EQ(RowTexts(list), c.left);
        ASSERT_EQ(fake.dialogs.shown.size(), 1u);
        EXPECT_EQ(fake.dialogs.shown[0].text, c.prompt);
        // The prompt starts empty, and the removal runs with the busy pointer shown and then
        // hidden.
        EXPECT_EQ(fake.dialogs.shown[0].preset, QString());
        EXPECT_EQ(busyChanges, (std::vector<bool>{true, false}));
    }
}

TEST_F(FileListCommandsTest, RemovalsDoNothingWhileTheBusyPointerShows) {
    const QStringList rows{u"/a.csv"_s, u"/b.csv"_s};
    setRows(rows);
    // With the busy flag already set, every command returns before prompting: the queued answer is
    // never read and no row changes.
    busy = true;
    fake.dialogs.inputs.enqueue(u"a"_s);
    auto ctx = context();

    RemoveFilenames(ctx, RemoveWhen::Containing, u"Form1.PushButton3_Click"_s);
    RemoveFilenames(ctx, RemoveWhen::NotContaining, u"Form1.PushButton11_Click"_s);
    ClearFileList(ctx);
    RemoveFileRow(ctx, 0);

    EXPECT_EQ(RowTexts(list), rows);
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

TEST_F(FileListCommandsTest, EmptyAnswerRemovesNothing) {
    // Nothing is queued for the prompt, so it returns no text; no row is removed and the busy
    // pointer is never switched on.
    setRows({u"/a.csv"_s});
    auto ctx = context();

    RemoveFilenames(ctx, RemoveWhen::NotContaining, u"Form1.PushButton11_Click"_s);

    EXPECT_EQ(RowTexts(list), QStringList{u"/a.csv"_s});
    EXPECT_TRUE(busyChanges.empty());
}

TEST_F(FileListCommandsTest, ClearAndSingleRowRemoval) {
    setRows({u"/a"_s, u"/b"_s, u"/c"_s});
    auto ctx = context();

    // Removing index 1 of three leaves /a and /c. After that, -1 and 2 lie outside the two rows
    // left and are ignored, as is removing row 0 of an empty list.
    RemoveFileRow(ctx, 1);
    EXPECT_EQ(RowTexts(list), (QStringList{u"/a"_s, u"/c"_s}));
    RemoveFileRow(ctx, -1);
    RemoveFileRow(ctx, 2);
    EXPECT_EQ(RowTexts(list), (QStringList{u"/a"_s, u"/c"_s}));
    ClearFileList(ctx);
    EXPECT_TRUE(list.isEmpty());
    RemoveFileRow(ctx, 0);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(FileListCommandsTest, DroppedFolderAndFileAreAddedInTheOrderDropped) {
    TempFolder folder;
    folder.write(u"x.csv"_s, "");
    folder.write(u"~$lock.csv"_s, "");
    folder.write(u"notes.txt"_s, "");
    folder.write(u"deeper/y.dat"_s, "");
    TempFolder other;
    const QString file = other.write(u"single.txt"_s, "");
    auto ctx = context();

    // Dropped in order: a lone file, a folder, a path that does not exist, and that folder's own
    // subfolder.
    AddDroppedPaths(ctx, {file, folder.path(), u"/not/there.csv"_s, folder.filePath(u"deeper"_s)},
                    u"Form1.ListView1_OLEDragDrop"_s);

    // Each entry expands where it was dropped. The file stays as is, and the missing path is kept
    // as given. The folder yields all its files of any extension except the ~$ one, its own files
    // before the subfolder's. The subfolder, dropped again, adds y.dat a second time.
    EXPECT_EQ(RowTexts(list),
              (QStringList{file, folder.filePath(u"notes.txt"_s), folder.filePath(u"x.csv"_s),
                           folder.filePath(u"deeper/y.dat"_s), u"/not/there.csv"_s,
                           folder.filePath(u"deeper/y.dat"_s)}));
    EXPECT_TRUE(fake.errors.reports.empty());
    // Adding dropped paths shows no busy pointer.
    EXPECT_TRUE(busyChanges.empty());
}

TEST(MoveFileRow, MovesOneRowAndKeepsTheOthersInOrder) {
    struct Case {
        qsizetype from;
        qsizetype to;
        QStringList rows;
    };
    // The row at from ends up at index to: moving 0 to 3 takes a out, leaving b c d e, and puts it
    // back at 3, giving b c d a e. Equal indices, or an index past the end, leave the list
    // unchanged.
    const Case cases[] = {
        {0, 3, {u"b"_s, u"c"_s, u"d"_s, u"a"_s, u"e"_s}},
        {4, 1, {u"a"_s, u"e"_s, u"b"_s, u"c"_s, u"d"_s}},
        {2, 3, {u"a"_s, u"b"_s, u"d"_s, u"c"_s, u"e"_s}},
        {2, 2, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}},
        {2, 9, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}},
    };
    for (const Case& c : cases) {
        RowList list;
        for (const QString& text : {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}) {
            list.appendRow(text);
        }
        MoveFileRow(list, c.from, c.to);
        EXPECT_EQ(RowTexts(list), c.rows) << c.from << " -> " << c.to;
        // Lookup by text must still find the first row after the move.
        EXPECT_TRUE(list.containsText(c.rows[0]));
    }
}

}  // namespace
}  // namespace tallowin
