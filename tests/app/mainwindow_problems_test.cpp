/*
 * Checks how missing files and folders that cannot be listed are reported while the main window
 * works. The real problem reports sit behind fake dialogs, and the first problem gets a box with a
 * tick that hides the rest. Once it is ticked, the rest are counted and listed in one summary box
 * when the run ends. Without the tick, each problem gets a box of its own. A stopped run still
 * shows the summary, and the folder scan reports each refused folder in scan order and goes on.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "app/mainwindow.h"
#include "filelist/folderscan.h"
#include "platform/problemreports.h"
#include "support/controls.h"
#include "support/fakefilesystem.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::ShownDialog;

// The main window over the real problem reports, shown through fake dialogs.
class Form1Problems : public ::testing::Test {
protected:
    // Puts the real ProblemReports into the platform in place of the fake error sink, so problems
    // become dialogs that the fake records; the other services stay fake.
    Form1Problems()
        : platform{fake.dialogs, fake.settings, reports,         fake.events, fake.clipboard,
                   fake.shell,   fake.random,   fake.operations, {}},
          form(platform) {
        form.load();
        // Twenty paths that do not exist, so an all-lines run meets twenty problems, starting with
        // f1.
        for (int i = 1; i <= 20; ++i) {
            form.inputFileList().appendRow(u"/missing/f"_s + QString::number(i) + u".csv"_s);
        }
    }

    testing::FakePlatform fake;
    // Members are built in declaration order: reports needs fake, platform needs reports and form
    // needs platform, so reordering them breaks construction.
    ProblemReports reports{fake.dialogs, fake.operations};
    Platform platform;
    MainWindow form;
};

TEST_F(Form1Problems, TwentyMissingFilesGiveOneBoxAndOneSummaryWhenTicked) {
    // The tick on the first box is answered yes, so the next 19 problems are held back.
    fake.dialogs.checkBoxAnswers.enqueue(true);
    Find<QPushButton>(form, "PushButton13")->click();
    ASSERT_EQ(fake.dialogs.shown.size(), 2u);
    const ShownDialog& first = fake.dialogs.shown[0];
    EXPECT_TRUE(first.text.startsWith(u"File not found: /missing/f1.csv\r\n"_s))
        << first.text.toStdString();
    EXPECT_EQ(first.checkBox, kHideFurtherProblemsText);
    const ShownDialog& summary = fake.dialogs.shown[1];
    // Twenty problems less the one shown gives 19.
    EXPECT_EQ(summary.text, u"19 problems were not shown."_s);
    QStringList lines;
    for (int i = 2; i <= 20; ++i) {
        lines.append(u"File not found: /missing/f"_s + QString::number(i) + u".csv"_s);
    }
    // The details hold one line per hidden problem, f2 to f20 in order, joined with '\n'.
    EXPECT_EQ(summary.details, lines.join(u'\n'));
    // Problems leave no status on the progress bar; it returns to its caption.
    EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
}

TEST_F(Form1Problems, UntickedEachProblemHasItsBox) {
    // With no tick answer queued, nothing is hidden: all twenty boxes show and the last one
    // carries no details.
    Find<QPushButton>(form, "PushButton13")->click();
    ASSERT_EQ(fake.dialogs.shown.size(), 20u);
    EXPECT_TRUE(fake.dialogs.shown[19].text.startsWith(u"File not found: /missing/f20.csv"_s));
    EXPECT_TRUE(fake.dialogs.shown[19].details.isEmpty());
}

TEST_F(Form1Problems, AStoppedRunStillListsWhatItHeldBack) {
    fake.dialogs.checkBoxAnswers.enqueue(true);
    int reported = 0;
    int yieldsAfterFirstBox = 0;
    fake.dialogs.onShow = [&](const ShownDialog&) { ++reported; };
    fake.events.onYield = [&](int) {
        // After the first box, the user stops the run a few files later.
        if (reported == 1 && ++yieldsAfterFirstBox == 6) {
            Find<QPushButton>(form, "StopButton")->click();
        }
    };
    Find<QPushButton>(form, "PushButton13")->click();
    ASSERT_EQ(fake.dialogs.shown.size(), 2u);
    const QString& summary = fake.dialogs.shown[1].text;
    EXPECT_TRUE(summary.endsWith(u" problems were not shown."_s)) << summary.toStdString();
    EXPECT_NE(summary, u"19 problems were not shown."_s);  // the run ended early
    // Every file is missing, so the stopped run reports 0 results.
    EXPECT_TRUE(form.progressText().startsWith(u"Stopped: 0 results from "_s));
}

// "Add All CSV Files In Folder" says each folder the system will not list, in the scan's order,
// and goes on; once the box's tick hides the others, the summary at the scan's end lists them.
TEST_F(Form1Problems, FoldersThatCannotBeListedAreReportedAndCollectedInTheSummary) {
    // Removes the twenty missing files so that the list holds only what the scan finds.
    form.inputFileList().clearRows();
    testing::TempFolder folder;
    const QString tree = folder.filePath(u"tree"_s);
    const QString a = folder.write(u"tree/a.csv"_s, "a\n");
    const QString b = folder.write(u"tree/open/b.csv"_s, "b\n");
    testing::FakeFileSystem files;
    QStringList refused;
    // Each refused folder holds a CSV file, and because the folder cannot be listed, that file
    // must not appear in the list.
    for (const QString& name : {u"k1"_s, u"k2"_s, u"open/k3"_s}) {
        folder.write(u"tree/"_s + name + u"/x.csv"_s, "x\n");
        // EACCES makes the fake refuse only that folder with "Permission denied"; open/ itself
        // still lists, so b.csv is found beside the refused open/k3.
        files.refuseOpen(tree + u'/' + name, EACCES);
        refused.append(u"Cannot list folder "_s + tree + u'/' + name + u": Permission denied"_s);
    }
    const FileSystemOverride installed(files);
    fake.dialogs.inputs.enqueue(u"csv"_s);
    fake.dialogs.folderAnswers.enqueue(tree);
    fake.dialogs.checkBoxAnswers.enqueue(true);
    Find<QPushButton>(form, "PushButton5")->click();

    EXPECT_EQ(testing::RowTexts(form.inputFileList()), (QStringList{a, b}));
    // After the extension's prompt and the folder browser: one box, then the summary.
    ASSERT_EQ(fake.dialogs.shown.size(), 4u);
    // Dialogs 0 and 1 are the extension prompt and the folder browser, so the first problem is
    // dialog 2.
    const ShownDialog& first = fake.dialogs.shown[2];
    EXPECT_EQ(first.text, ErrorReportText(refused[0], kFolderScanLocation, 102));
    EXPECT_EQ(first.checkBox, kHideFurtherProblemsText);
    const ShownDialog& summary = fake.dialogs.shown[3];
    EXPECT_EQ(summary.text, u"2 problems were not shown."_s);
    // k2 and open/k3, held back after the tick, are listed in scan order.
    EXPECT_EQ(summary.details, refused.sliced(1).join(u'\n'));
}

}  // namespace
}  // namespace tallowin
