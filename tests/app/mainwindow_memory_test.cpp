/*
 * Runs extraction commands on a 12 MB input under a 4 MiB result budget, set through the
 * environment, and checks how the run stops. Each run must stop itself, keep the rows gathered so
 * far in order, and say so in exactly one box shown after the run has ended. MemoryTest builds the
 * window over the fake platform, writes the large file and a second file that a stopped run never
 * reaches, and records for each message box whether anything was still running. The last test
 * clears the results and raises the budget, and the next run must finish.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/mainwindow.h"
#include "core/memorybudget.h"
#include "extract/resultsink.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/fakespreadsheet.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::TempFolder;

// 4 << 20 is 4 MiB, a third of the 12,000,000 bytes the 120000 lines of 100 bytes hold, so every
// budgeted run stops inside the first file.
constexpr int kBudget = 4 << 20;
constexpr int kLines = 120000;

// "00000001xxx…": 100-byte lines, numbered, 12 MB in all.
QByteArray LineText(int number) {
    // Eight zero-padded digits plus 91 'x' make 99 bytes, and the newline the fixture adds makes
    // 100; LineText(7) is "00000007" followed by the x's.
    return QByteArray::number(number).rightJustified(8, '0') + QByteArray(91, 'x');
}

class MemoryTest : public ::testing::Test {
protected:
    MemoryTest() : form(fake.platform) {
        form.setSpreadsheetApplication(&spreadsheet);
        form.load();
        QByteArray bytes;
        for (int i = 1; i <= kLines; ++i) {
            bytes += LineText(i) + '\n';
        }
        form.inputFileList().appendRow(folder.write(u"big.csv"_s, bytes));
        form.inputFileList().appendRow(folder.write(u"next.csv"_s, "never read\n"));
        // The message box, as the window stood when it was shown.
        fake.dialogs.onShow = [this](const testing::ShownDialog&) {
            // Each entry is true if an operation, the Stop button or a line command was still live
            // as the box appeared.
            shownWhileRunning.push_back(fake.operations.anyRunning() ||
                                        Find<QPushButton>(form, "StopButton")->isEnabled() ||
                                        form.lineCommandRunning());
        };
    }
    // Removes the budget so it does not carry into later tests in the same process.
    ~MemoryTest() override { qunsetenv(kMemoryBudgetVariable); }

    testing::FakePlatform fake;
    testing::FakeSpreadsheetApplication spreadsheet;
    MainWindow form;
    TempFolder folder;
    std::vector<bool> shownWhileRunning;
};

struct CommandCase {
    const char* name;
    // Called as (form.*click)(), so each case runs a different command on the same fixture.
    void (MainWindow::*click)();
    const char* searchText;
};

class MemoryBudgetInTheWindow : public MemoryTest,
                                public ::testing::WithParamInterface<CommandCase> {};

TEST_P(MemoryBudgetInTheWindow, ResultsThatFillTheBudgetStopTheRunAndSaySoOnce) {
    qputenv(kMemoryBudgetVariable, QByteArray::number(kBudget));
    Find<QLineEdit>(form, "Text1")->setText(QString::fromLatin1(GetParam().searchText));
    Find<QLineEdit>(form, "Text2")->setText(QString::fromLatin1(GetParam().searchText));
    (form.*GetParam().click)();

    const RowList& results = form.resultTable();
    const qsizetype kept = results.size();
    ASSERT_GT(kept, 0);
    EXPECT_LT(kept, kLines);
    // Allows up to 2 MiB past the budget for what is already held when the stop is noticed.
    EXPECT_LE(results.store().bytesHeld(), kBudget + (2 << 20));
    // The results so far stay, in order.
    EXPECT_EQ(results.text(0), QString::fromLatin1(LineText(1)));
    // Every kept row comes from big.csv, so the last row is line kept; with 40000 rows kept it
    // reads "00040000" and the x's.
    EXPECT_EQ(results.text(kept - 1), QString::fromLatin1(LineText(int(kept))));

    const QString message = MemoryFilledMessage(kept, kWindowMemoryAdvice);
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].text, message);
    EXPECT_EQ(shownWhileRunning, std::vector<bool>{false});
    EXPECT_EQ(form.progressText(), message);
    EXPECT_EQ(form.progressValue(), 0);
    EXPECT_TRUE(fake.errors.reports.empty());
    EXPECT_FALSE(form.isBusyPointer());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MemoryBudgetInTheWindow,
    ::testing::Values(CommandCase{"ExtractAllLines", &MainWindow::extractAllLines, ""},
                      CommandCase{"Containing", &MainWindow::extractContaining, "XX"},
                      CommandCase{"NotContaining", &MainWindow::extractNotContaining, "zz"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryTest, AfterTheStopClearingAndALargerBudgetKeepEveryResult) {
    qputenv(kMemoryBudgetVariable, QByteArray::number(kBudget));
    form.extractAllLines();
    ASSERT_LT(form.resultTable().size(), kLines);
    // Clearing must drop the held bytes to zero as well as the rows.
    form.clearResults();
    EXPECT_EQ(form.resultTable().size(), 0);
    EXPECT_EQ(form.resultTable().store().bytesHeld(), 0);

    qputenv(kMemoryBudgetVariable, QByteArray::number(qint64(1) << 30));
    form.extractAllLines();
    // With a 1 GiB budget both files are read: the 120000 lines of big.csv plus the one line of
    // next.csv make 120001 rows, and no second box appears.
    EXPECT_EQ(form.resultTable().size(), kLines + 1);
    EXPECT_EQ(fake.dialogs.shown.size(), 1u);
}

}  // namespace
}  // namespace tallowin
