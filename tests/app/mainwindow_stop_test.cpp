/*
 * Tests stopping long operations started from the main window, the marker window and the text set
 * window. The StopTest fixture hooks the fake platform's events.onYield, which is handed an int at
 * each yield of an operation; stopAtYield presses Stop, or Esc in a given window, when that int
 * equals its target. The fixture points TMPDIR at a scratch folder, so temporary files an export
 * leaves behind show up in that folder's listing. After each stop, expectStoppedAtRest checks the
 * window is back at rest: Stop disabled, no operation running, the bar at 0 with the expected
 * caption, no busy pointer, and no line command running.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "app/mainwindow.h"
#include "app/markerwindow.h"
#include "app/textsetwindow.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/fakespreadsheet.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FillList;
using testing::ReadAll;
using testing::RowForm;
using testing::RowTexts;
using testing::TempFolder;

// "row N;" lines: many blocks' worth in one file, so a stop lands inside it.
QByteArray NumberedLines(int count) {
    // Example: NumberedLines(3) gives "row 1;\nrow 2;\nrow 3;\n".
    QByteArray bytes;
    for (int i = 1; i <= count; ++i) {
        bytes += "row " + QByteArray::number(i) + ";\n";
    }
    return bytes;
}

class StopTest : public ::testing::Test {
protected:
    // fake and spreadsheet are declared before form, so both exist when form is constructed; the
    // spreadsheet application is set before load.
    StopTest() : form(fake.platform) {
        form.setSpreadsheetApplication(&spreadsheet);
        form.load();
        // qputenv runs in the constructor body, after every member exists, so scratch already has
        // its path.
        qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    }
    // Removing TMPDIR keeps the scratch path from leaking into later tests.
    ~StopTest() override { qunsetenv("TMPDIR"); }

    // The window's Stop (or Esc in `escapeIn`) is pressed at yield `at` of the operation.
    void stopAtYield(int at, QWidget* escapeIn = nullptr) {
        // This assignment replaces any earlier hook. Only the yield numbered at acts; it first
        // records whether the main Stop button was enabled at that moment.
        fake.events.onYield = [this, at, escapeIn](int count) {
            if (count != at) {
                return;
            }
            stopWasEnabled = Find<QPushButton>(form, "StopButton")->isEnabled();
            if (escapeIn == nullptr) {
                Find<QPushButton>(form, "StopButton")->click();
                return;
            }
            // The Esc window is shown and made active before the key click.
            escapeIn->show();
            QApplication::setActiveWindow(escapeIn);
            QTest::keyClick(escapeIn, Qt::Key_Escape);
        };
    }

    // The rows' texts; every row a run adds is checked.
    QStringList resultTexts() {
        const QStringList texts = RowTexts(form.resultTable());
        // The plain texts must equal the check-and-text form, which prefixes "-" to unchecked
        // rows, so this check fails if any row is unchecked.
        EXPECT_EQ(RowTexts(form.resultTable(), RowForm::CheckAndText), texts);
        return texts;
    }

    // The state a stopped operation leaves: Stop disabled again, the bar at 0 with a caption
    // that says how far it got.
    void expectStoppedAtRest(const QString& caption) const {
        // stopWasEnabled is set only inside a yield hook, so this check also fails when the hook
        // never reached its yield.
        EXPECT_TRUE(stopWasEnabled);
        EXPECT_FALSE(Find<QPushButton>(form, "StopButton")->isEnabled());
        EXPECT_FALSE(fake.operations.anyRunning());
        EXPECT_EQ(form.progressValue(), 0);
        EXPECT_EQ(form.progressText(), caption);
        EXPECT_FALSE(form.isBusyPointer());
        EXPECT_FALSE(form.lineCommandRunning());
    }

    testing::FakePlatform fake;
    testing::FakeSpreadsheetApplication spreadsheet;
    MainWindow form;
    TempFolder folder;
    TempFolder scratch;
    bool stopWasEnabled = false;
};

// The extraction commands of the three windows, each stopped inside the first of two files.
struct ExtractionCase {
    const char* name;
    std::function<void(StopTest&, MainWindow&)> start;
    QString suffix = u";"_s;  // what follows "row N" in each result
    bool pressEscape = false;
    int stopAt = 50;  // the yield at which Stop is pressed
};

class StopExtraction : public StopTest, public ::testing::WithParamInterface<ExtractionCase> {};

TEST_P(StopExtraction, KeepsTheResultsFoundSoFarAndSaysHowFarItGot) {
    // The second file, b.txt, is never reached, so the caption must say 1 of 2 files.
    constexpr int kLines = 200'000;  // about 2 MB: several blocks
    form.inputFileList().appendRow(folder.write(u"a.txt"_s, NumberedLines(kLines)));
    form.inputFileList().appendRow(folder.write(u"b.txt"_s, NumberedLines(10)));
    stopAtYield(GetParam().stopAt, GetParam().pressEscape ? &form : nullptr);

    GetParam().start(*this, form);

    const QStringList texts = resultTexts();
    ASSERT_GT(texts.size(), 0);
    ASSERT_LT(texts.size(), kLines);  // the stop came inside the first file
    // Results must be an unbroken prefix in file order: "row 1" plus the suffix, then "row 2", and
    // so on.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(texts[i], u"row "_s + QString::number(i + 1) + GetParam().suffix);
    }
    // Example: 120 results give "Stopped: 120 results from 1 of 2 files." when the count needs no
    // grouping.
    expectStoppedAtRest(u"Stopped: "_s + GroupedNumber(texts.size()) +
                        u" results from 1 of 2 files."_s);
    EXPECT_TRUE(fake.errors.reports.empty());

    // The next command starts afresh, and the caption goes back to rest.
    fake.events.onYield = nullptr;
    form.inputFileList().clearRows();
    form.inputFileList().appendRow(folder.write(u"c.txt"_s, NumberedLines(3)));
    Find<QPushButton>(form, "PushButton13")->click();
    EXPECT_EQ(resultTexts(), (QStringList{u"row 1;"_s, u"row 2;"_s, u"row 3;"_s}));
    EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
}

// Containing "ROW" and NotContaining "absent" both keep every line, so results stay the full
// numbered prefix. BetweenMarkers expects results without the ";" suffix. TextSets opens its
// window with PushButton15 and adds the item "row" before running.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, StopExtraction,
    ::testing::Values(
        ExtractionCase{
            "AllLines",
            [](StopTest&, MainWindow& f) { Find<QPushButton>(f, "PushButton13")->click(); }},
        ExtractionCase{
            "AllLinesByEsc",
            [](StopTest&, MainWindow& f) { Find<QPushButton>(f, "PushButton13")->click(); }, u";"_s,
            true},
        ExtractionCase{"Containing",
                       [](StopTest&, MainWindow& f) {
                           Find<QLineEdit>(f, "Text1")->setText(u"ROW"_s);
                           Find<QPushButton>(f, "PushButton2")->click();
                       }},
        ExtractionCase{"NotContaining",
                       [](StopTest&, MainWindow& f) {
                           Find<QLineEdit>(f, "Text2")->setText(u"absent"_s);
                           Find<QPushButton>(f, "PushButton8")->click();
                       }},
        ExtractionCase{"BetweenMarkers",
                       [](StopTest&, MainWindow& f) {
                           Find<QPushButton>(f, "PushButton4")->click();
                           Find<QLineEdit>(f.markerWindow(), "Text3")->setText(u"row"_s);
                           Find<QLineEdit>(f.markerWindow(), "Text4")->setText(u";"_s);
                           Find<QPushButton>(f.markerWindow(), "PushButton4")->click();
                       },
                       u""_s, false, 3},  // the marker run yields once per file and between blocks
        ExtractionCase{"TextSets",
                       [](StopTest&, MainWindow& f) {
                           Find<QPushButton>(f, "PushButton15")->click();
                           f.textSetWindow()->textSet().appendItem(u"row"_s);
                           Find<QPushButton>(f.textSetWindow(), "PushButton4")->click();
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

// Six three-line files with Text5 set to "2" give one "row 2;" per file.
TEST_F(StopTest, LinesByNumberStopsBetweenFiles) {
    for (int i = 1; i <= 6; ++i) {
        form.inputFileList().appendRow(
            folder.write(u"f"_s + QString::number(i) + u".txt"_s, NumberedLines(3)));
    }
    Find<QLineEdit>(form, "Text5")->setText(u"2"_s);
    int files = 0;
    fake.events.onYield = [&](int) {
        // Stop once the third file's line has been taken.
        if (form.resultTable().size() == 3 && files++ == 0) {
            stopWasEnabled = Find<QPushButton>(form, "StopButton")->isEnabled();
            Find<QPushButton>(form, "StopButton")->click();
        }
    };
    Find<QPushButton>(form, "PushButton7")->click();
    EXPECT_EQ(resultTexts(), (QStringList{u"row 2;"_s, u"row 2;"_s, u"row 2;"_s}));
    const QString caption = form.progressText();
    // Only the start and end of the caption are checked; the count of files reached is left open.
    EXPECT_TRUE(caption.startsWith(u"Stopped: 3 results from "_s)) << caption.toStdString();
    EXPECT_TRUE(caption.endsWith(u" of 6 files."_s)) << caption.toStdString();
    expectStoppedAtRest(caption);
}

// At yield 3 the hook records the enabled state of both the marker window's Stop and the main
// Stop, then presses Esc in the marker window.
TEST_F(StopTest, TheMarkerWindowsStopAndEscStopItsRun) {
    form.inputFileList().appendRow(folder.write(u"a.txt"_s, NumberedLines(200'000)));
    Find<QPushButton>(form, "PushButton4")->click();
    MarkerWindow* markers = form.markerWindow();
    ASSERT_NE(markers, nullptr);
    Find<QLineEdit>(markers, "Text3")->setText(u"row"_s);
    Find<QLineEdit>(markers, "Text4")->setText(u";"_s);
    bool markerStopEnabled = false;
    fake.events.onYield = [&](int count) {
        if (count == 3) {  // the run yields between blocks
            markerStopEnabled = Find<QPushButton>(markers, "StopButton")->isEnabled();
            stopWasEnabled = Find<QPushButton>(form, "StopButton")->isEnabled();
            markers->show();
            QApplication::setActiveWindow(markers);
            QTest::keyClick(markers, Qt::Key_Escape);
        }
    };
    // The marker window's Stop is disabled before the run and enabled during it.
    EXPECT_FALSE(Find<QPushButton>(markers, "StopButton")->isEnabled());
    Find<QPushButton>(markers, "PushButton4")->click();
    EXPECT_TRUE(markerStopEnabled);
    EXPECT_FALSE(Find<QPushButton>(markers, "StopButton")->isEnabled());
    EXPECT_GT(form.resultTable().size(), 0);
    EXPECT_LT(form.resultTable().size(), 200'000);
    EXPECT_TRUE(form.progressText().startsWith(u"Stopped: "_s));
    expectStoppedAtRest(form.progressText());
}

// The text set window's own Stop is clicked at yield 40; the main window must still end at rest.
TEST_F(StopTest, TheTextSetWindowsStopButtonStopsItsRun) {
    form.inputFileList().appendRow(folder.write(u"a.txt"_s, NumberedLines(200'000)));
    Find<QPushButton>(form, "PushButton15")->click();
    TextSetWindow* sets = form.textSetWindow();
    ASSERT_NE(sets, nullptr);
    sets->textSet().appendItem(u"row"_s);
    fake.events.onYield = [&](int count) {
        if (count == 40) {
            stopWasEnabled = Find<QPushButton>(sets, "StopButton")->isEnabled();
            Find<QPushButton>(sets, "StopButton")->click();
        }
    };
    Find<QPushButton>(sets, "PushButton4")->click();
    EXPECT_FALSE(Find<QPushButton>(sets, "StopButton")->isEnabled());
    EXPECT_GT(form.resultTable().size(), 0);
    EXPECT_LT(form.resultTable().size(), 200'000);
    expectStoppedAtRest(form.progressText());
    EXPECT_TRUE(form.progressText().startsWith(u"Stopped: "_s));
}

// Twenty folders each hold one x.csv. The dialogs answer "csv" and then the tree folder, and the
// stop at yield 3 must leave only the row that was there before.
TEST_F(StopTest, AFolderScanStoppedAddsNothingMoreAndKeepsTheList) {
    for (int i = 0; i < 20; ++i) {
        folder.write(u"tree/d"_s + QString::number(i) + u"/x.csv"_s, "1\n");
    }
    form.inputFileList().appendRow(u"/kept/before.csv"_s);
    fake.dialogs.inputs.enqueue(u"csv"_s);
    fake.dialogs.folderAnswers.enqueue(folder.filePath(u"tree"_s));
    stopAtYield(3);
    Find<QPushButton>(form, "PushButton5")->click();
    EXPECT_EQ(form.inputFileList().size(), 1);
    EXPECT_EQ(form.inputFileList().text(0), u"/kept/before.csv"_s);
    expectStoppedAtRest(u"Stopped: 0 files added."_s);
}

TEST_F(StopTest, LoadingAListFileStoppedKeepsTheRowsAddedSoFar) {
    // 100 CRLF-terminated paths are written; the rows read back have no line endings.
    QByteArray list;
    for (int i = 1; i <= 100; ++i) {
        list += "/data/" + QByteArray::number(i) + ".csv\r\n";
    }
    fake.dialogs.openFileAnswers.enqueue({folder.write(u"list.txt"_s, list)});
    stopAtYield(10);
    Find<QPushButton>(form, "PushButton21")->click();
    const qsizetype added = form.inputFileList().size();
    ASSERT_GT(added, 0);
    ASSERT_LT(added, 100);
    for (qsizetype i = 0; i < added; ++i) {
        EXPECT_EQ(form.inputFileList().text(i), u"/data/"_s + QString::number(i + 1) + u".csv"_s);
    }
    // Example: 9 rows added give "Stopped: 9 files added."
    expectStoppedAtRest(u"Stopped: "_s + QString::number(added) + u" files added."_s);
}

// Fills 500 rows; scratchFiles lists every file in the TMPDIR folder, hidden and system files
// included, so a leftover temporary file would be seen.
class StopExport : public StopTest {
protected:
    void fillResults() {
        std::vector<testing::TableRow> rows;
        for (int i = 0; i < 500; ++i) {
            rows.push_back({u"result "_s + QString::number(i)});
        }
        FillList(form.resultTable(), {u"Results"_s}, rows);
    }
    QStringList scratchFiles() const {
        return QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

// The aligned text and the CSV file alike.
TEST_F(StopExport, AStoppedFileExportLeavesTheTargetAsItWasAndNoTemporaryFile) {
    // Runs once for the aligned-text export and once for the CSV export, each against a target
    // holding old content.
    const struct {
        const char* button;
        QString name;
    } exports[] = {{"PushButton6", u"old.txt"_s}, {"SaveResultsAsCsv", u"old.csv"_s}};
    fillResults();
    for (const auto& e : exports) {
        SCOPED_TRACE(e.button);
        const QString target = scratch.path() + u'/' + e.name;
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the old content\r\n");
        }
        fake.dialogs.shown.clear();
        fake.dialogs.saveFileAnswers.enqueue(target);
        fake.dialogs.answers.enqueue(MessageAnswer::Yes);  // replace it
        // The count is reset so yield 700 counts from this export, not from the loop's previous
        // pass.
        fake.events.count = 0;
        stopAtYield(700);  // in the rows (after the widths of the aligned text)
        Find<QPushButton>(form, e.button)->click();
        fake.events.onYield = nullptr;
        EXPECT_EQ(ReadAll(target), QByteArray("the old content\r\n"));
        // The target must be the only file in scratch, so no temporary file may be left behind.
        EXPECT_EQ(scratchFiles(), QStringList{e.name});
        EXPECT_FALSE(fake.dialogs.messageTexts().contains(u"Done."_s));
        expectStoppedAtRest(u"Stopped: "_s + e.name + u" was not saved."_s);
        EXPECT_EQ(form.resultTable().size(), 500);
        // Removing the target lets the next pass start from a fresh old file.
        QFile::remove(target);
    }
}

// A stop at yield 20 of the spreadsheet export must open nothing in the spreadsheet application
// and leave scratch empty.
TEST_F(StopExport, AStoppedSpreadsheetExportOpensNothingAndLeavesNoFile) {
    fillResults();
    stopAtYield(20);
    Find<QPushButton>(form, "PushButton12")->click();
    EXPECT_TRUE(spreadsheet.opened.isEmpty());
    EXPECT_EQ(scratchFiles(), QStringList{});
    expectStoppedAtRest(u"Stopped: no workbook was made."_s);
    EXPECT_TRUE(fake.errors.reports.empty());
}

// Without a spreadsheet program the workbook goes to a file of the user's choosing; a stop
// while it is written leaves that file as it was.
TEST_F(StopExport, AStoppedWorkbookSaveLeavesTheTargetAsItWasAndNoTemporaryFile) {
    fillResults();
    // With no spreadsheet program installed, the export asks whether to save a workbook file
    // instead.
    spreadsheet.installed = false;
    const QString target = scratch.path() + u"/old.xlsx"_s;
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the old workbook");
    }
    fake.dialogs.answers.enqueue(MessageAnswer::Yes);  // save a workbook file instead
    // The chosen name has no extension, yet the file replaced and named in the caption is
    // old.xlsx.
    fake.dialogs.saveFileAnswers.enqueue(scratch.path() + u"/old"_s);
    fake.dialogs.answers.enqueue(MessageAnswer::Yes);  // replace old.xlsx
    stopAtYield(300);                                  // in the rows
    Find<QPushButton>(form, "PushButton12")->click();
    EXPECT_EQ(ReadAll(target), QByteArray("the old workbook"));
    EXPECT_EQ(scratchFiles(), QStringList{u"old.xlsx"_s});
    // Scratch must also hold no leftover folder.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_FALSE(fake.dialogs.messageTexts().contains(u"Done."_s));
    EXPECT_TRUE(spreadsheet.opened.isEmpty());
    expectStoppedAtRest(u"Stopped: old.xlsx was not saved."_s);
    EXPECT_TRUE(fake.errors.reports.empty());
}

// A copy stopped at yield 20 must neither set nor clear the clipboard and must show no dialog.
TEST_F(StopExport, AStoppedCopyLeavesTheClipboardAsItWas) {
    fillResults();
    fake.clipboard.text = u"what was there"_s;
    stopAtYield(20);
    Find<QPushButton>(form, "PushButton18")->click();
    EXPECT_EQ(fake.clipboard.text, u"what was there"_s);
    EXPECT_EQ(fake.clipboard.setAttempts, 0);
    EXPECT_EQ(fake.clipboard.clearAttempts, 0);
    EXPECT_TRUE(fake.dialogs.shown.empty());  // no "copied" message
    expectStoppedAtRest(u"Stopped: the clipboard was not changed."_s);
}

TEST_F(StopTest, AStopAtRestDoesNotReachTheNextRun) {
    EXPECT_FALSE(Find<QPushButton>(form, "StopButton")->isEnabled());
    // A stop while nothing runs must not cancel the next run: it gets all three rows and the
    // caption is back to "Progress Bar".
    form.stopRunning();  // as Esc at rest does
    form.inputFileList().appendRow(folder.write(u"a.txt"_s, NumberedLines(3)));
    Find<QPushButton>(form, "PushButton13")->click();
    EXPECT_EQ(form.resultTable().size(), 3);
    EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
}

}  // namespace
}  // namespace tallowin
