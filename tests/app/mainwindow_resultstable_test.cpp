/*
 * Tests the main window's results table: its context-menu actions, copying, keys, header sorting,
 * the status line, and the refusals while a command runs. The ResultsTable fixture builds a
 * MainWindow over a fake platform, then loads and shows it. Its helpers fill checked rows, set the
 * selection through the "ListView2" view's selection model, read the rows back as text with "-"
 * marking unchecked ones, and trigger context-menu items by their exact text. Two parameterized
 * suites turn each menu action and each Enter-driven box into a table of cases, and every case
 * runs against a fresh fixture.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/mainwindow.h"
#include "app/reportlistview.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FillList;
using testing::RowForm;
using testing::RowTexts;

class ResultsTable : public ::testing::Test {
protected:
    // form is built from fake.platform, which works only because fake is declared before form and
    // members are initialized in declaration order.
    ResultsTable() : form(fake.platform) {
        form.load();
        form.show();
    }

    // Rows "r0".."r{n-1}", all checked.
    void fill(int n) {
        // Example: fill(3) gives three one-cell rows "r0", "r1", "r2" under a single "Results"
        // column.
        std::vector<testing::TableRow> rows;
        for (int i = 0; i < n; ++i) {
            rows.push_back({u"r"_s + QString::number(i)});
        }
        FillList(form.resultTable(), {u"Results"_s}, rows);
        // The model's pending rows are published right after the fill, before any test selects or
        // reads them.
        form.modelOf(form.resultTable()).publishPendingRows();
    }

    void select(const std::vector<int>& rows) {
        QItemSelectionModel* selection = Find<ReportListView>(form, "ListView2")->selectionModel();
        // The old selection is cleared first, so the call leaves exactly the listed rows selected;
        // an empty list leaves nothing selected, which the "All" and "Unchecked" menu cases rely
        // on.
        selection->clearSelection();
        for (int row : rows) {
            // Select combined with Rows widens the column-0 index to the whole row.
            selection->select(form.modelOf(form.resultTable()).index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Each row as its text, with "-" in front when unchecked.
    QStringList rows() { return RowTexts(form.resultTable(), RowForm::CheckAndText); }

    void trigger(const QString& action) {
        // A fresh context menu is built for each call and deleted on return by the unique_ptr.
        std::unique_ptr<QMenu> menu(form.resultsContextMenu());
        for (QAction* item : menu->actions()) {
            if (item->text() == action) {
                // ASSERT inside a void helper returns only from the helper, so a disabled item
                // fails the test without triggering it.
                ASSERT_TRUE(item->isEnabled()) << action.toStdString();
                item->trigger();
                return;
            }
        }
        // Reached only when no item's text matched, so a misspelled action name fails here.
        FAIL() << "no menu item " << action.toStdString();
    }

    testing::FakePlatform fake;
    MainWindow form;
    testing::TempFolder folder;
};

// One context-menu case: the selected rows, the rows unchecked before the action, and the expected
// rows afterwards in check-and-text form.
struct MenuCase {
    const char* name;
    const char* action;
    std::vector<int> selected;
    std::vector<int> uncheckedBefore;
    QStringList after;
    // An empty status skips the status-line check in the test body.
    QString status = {};  // the status line after, when the action removes rows
};

class ResultsMenu : public ResultsTable, public ::testing::WithParamInterface<MenuCase> {};

// Every case starts from four checked rows, r0 to r3, then unchecks and selects as its fields say.
TEST_P(ResultsMenu, ActsOnTheRowsItNames) {
    const MenuCase& c = GetParam();
    fill(4);
    for (int row : c.uncheckedBefore) {
        form.resultTable().setChecked(row, false);
    }
    select(c.selected);
    trigger(QString::fromLatin1(c.action));
    EXPECT_EQ(rows(), c.after);
    if (!c.status.isEmpty()) {
        EXPECT_EQ(Find<QLabel>(form, "StatusLine")->text(), c.status);
    }
}

// Worked cases: InvertChecks starts with r1 and r2 unchecked, so afterwards only r0 and r3 are
// unchecked. CheckSelected starts with 0, 1 and 3 unchecked; checking the selected rows 1 and 3
// leaves only r0 unchecked. RemoveSelected removes r0 and r2 and leaves r1 and the still-unchecked
// r3. The lambda names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    EveryAction, ResultsMenu,
    ::testing::Values(
        MenuCase{"CheckAll", "Check All", {}, {1, 2}, {u"r0"_s, u"r1"_s, u"r2"_s, u"r3"_s}},
        MenuCase{"UncheckAll", "Uncheck All", {}, {1}, {u"-r0"_s, u"-r1"_s, u"-r2"_s, u"-r3"_s}},
        MenuCase{
            "InvertChecks", "Invert Checks", {}, {1, 2}, {u"-r0"_s, u"r1"_s, u"r2"_s, u"-r3"_s}},
        MenuCase{"CheckSelected",
                 "Check Selected",
                 {1, 3},
                 {0, 1, 3},
                 {u"-r0"_s, u"r1"_s, u"r2"_s, u"r3"_s}},
        MenuCase{"UncheckSelected",
                 "Uncheck Selected",
                 {0, 2},
                 {},
                 {u"-r0"_s, u"r1"_s, u"-r2"_s, u"r3"_s}},
        MenuCase{"RemoveSelected",
                 "Remove Selected",
                 {0, 2},
                 {3},
                 {u"r1"_s, u"-r3"_s},
                 u"2 rows removed, 2 results"_s},
        MenuCase{"RemoveUnchecked",
                 "Remove Unchecked",
                 {},
                 {1, 3},
                 {u"r0"_s, u"r2"_s},
                 u"2 rows removed, 2 results"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultsTable, CopySelectedPutsTheSelectedRowsInTheCopyLayout) {
    // The first path is longer than the others, so it would widen the column if unselected rows
    // counted; "y " carries a trailing blank.
    FillList(form.resultTable(), {u"Source Filename"_s, u"Extraction Results"_s},
             {{u"/a/long.csv"_s, u"x"_s}, {u"/b.csv"_s, u"y "_s}, {u"/c.csv"_s, u"z"_s}});
    form.modelOf(form.resultTable()).publishPendingRows();
    form.resultTable().setChecked(2, false);  // selected rows are copied whatever their mark
    select({1, 2});
    trigger(u"Copy Selected"_s);
    // Widths over the selected rows only; trailing blanks trimmed, as the copy command does.
    EXPECT_EQ(fake.clipboard.text, u"/b.csv\ty\r\n/c.csv\tz\r\n"_s);
    // Copying leaves all three rows in the table.
    EXPECT_EQ(form.resultTable().size(), 3);
}

// With an empty table and no selection, every item must be either a separator or disabled.
TEST_F(ResultsTable, WithoutRowsOrSelectionTheMenuOffersNothingToDo) {
    std::unique_ptr<QMenu> menu(form.resultsContextMenu());
    for (QAction* item : menu->actions()) {
        EXPECT_TRUE(item->isSeparator() || !item->isEnabled()) << item->text().toStdString();
    }
}

TEST_F(ResultsTable, Keys) {
    fill(5);
    select({1, 3});
    // Space flips the checks of the selected rows: the first press unchecks r1 and r3, and the
    // second checks them again.
    QTest::keyClick(Find<ReportListView>(form, "ListView2"), Qt::Key_Space);
    EXPECT_EQ(rows(), (QStringList{u"r0"_s, u"-r1"_s, u"r2"_s, u"-r3"_s, u"r4"_s}));
    QTest::keyClick(Find<ReportListView>(form, "ListView2"), Qt::Key_Space);
    EXPECT_EQ(rows(), (QStringList{u"r0"_s, u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s}));

    QTest::keyClick(Find<ReportListView>(form, "ListView2"), Qt::Key_End);
    EXPECT_EQ(Find<ReportListView>(form, "ListView2")->currentIndex().row(), 4);
    QTest::keyClick(Find<ReportListView>(form, "ListView2"), Qt::Key_Home);
    EXPECT_EQ(Find<ReportListView>(form, "ListView2")->currentIndex().row(), 0);

    // Ctrl+A selects all five rows.
    QTest::keyClick(Find<ReportListView>(form, "ListView2"), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form.selectedResultRows().size(), 5u);

    select({0, 4});
    // Delete removes the selected r0 and r4; the status line reports 2 removed and 3 left.
    QTest::keyClick(Find<ReportListView>(form, "ListView2"), Qt::Key_Delete);
    EXPECT_EQ(rows(), (QStringList{u"r1"_s, u"r2"_s, u"r3"_s}));
    EXPECT_EQ(Find<QLabel>(form, "StatusLine")->text(), u"2 rows removed, 3 results"_s);
}

TEST_F(ResultsTable, NoRowIsRemovedWhileACommandRuns) {
    fill(3);
    select({0});
    // While the busy pointer is on, neither the Delete key on selected row 0 nor
    // removeUncheckedResults may change the table, and all three rows must remain.
    form.setBusyPointer(true);
    QTest::keyClick(Find<ReportListView>(form, "ListView2"), Qt::Key_Delete);
    form.removeUncheckedResults();
    form.setBusyPointer(false);
    EXPECT_EQ(form.resultTable().size(), 3);
}

TEST_F(ResultsTable, TheStatusLineCountsResultsAndTellsWhatAFilterRemoved) {
    EXPECT_EQ(Find<QLabel>(form, "StatusLine")->text(), u"0 results"_s);
    QByteArray bytes;
    for (int i = 0; i < 1500; ++i) {
        bytes += (i % 3 == 0 ? "apple " : "pear ") + QByteArray::number(i) + "\n";
    }
    form.inputFileList().appendRow(folder.write(u"a.txt"_s, bytes));
    Find<QPushButton>(form, "PushButton13")->click();
    // Queued events are run before the status line is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Find<QLabel>(form, "StatusLine")->text(), u"1,500 results"_s);

    // The queued dialog input is upper case, yet 500 rows go, so the match ignores case.
    fake.dialogs.inputs.enqueue(u"APPLE"_s);
    Find<QPushButton>(form, "PushButton19")->click();
    EXPECT_EQ(Find<QLabel>(form, "StatusLine")->text(), u"500 rows removed, 1,000 results"_s);

    Find<QPushButton>(form, "PushButton9")->click();  // "Clear List"
    EXPECT_EQ(Find<QLabel>(form, "StatusLine")->text(), u"0 results"_s);
}

// One result takes the singular form; larger counts are grouped with commas, as in 38,229.
TEST(ResultCountTexts, SingularAndGrouped) {
    EXPECT_EQ(ResultCountText(1), u"1 result"_s);
    EXPECT_EQ(ResultCountText(38229), u"38,229 results"_s);
    EXPECT_EQ(RowsRemovedText(1204, 37025), u"1,204 rows removed, 37,025 results"_s);
    EXPECT_EQ(RowsRemovedText(1, 1), u"1 row removed, 1 result"_s);
}

// One Enter case: the object name of the line edit, the text typed into it, and the expected
// result rows.
struct EnterCase {
    const char* name;
    const char* box;
    QString typed;
    QStringList results;
};

class EnterRunsTheCommand : public ResultsTable, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterRunsTheCommand, OfItsBox) {
    form.inputFileList().appendRow(folder.write(u"a.txt"_s, "apple\npear\nplum\n"));
    QLineEdit* box = Find<QLineEdit>(form, GetParam().box);
    box->setText(GetParam().typed);
    // Return in the box alone must run its command; no button is clicked.
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(RowTexts(form.resultTable()), GetParam().results);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, EnterRunsTheCommand,
    ::testing::Values(EnterCase{"Containing", "Text1", u"PEAR"_s, {u"pear"_s}},
                      EnterCase{"NotContaining", "Text2", u"p"_s, {}},
                      EnterCase{"ByNumber", "Text5", u"3,1"_s, {u"plum"_s, u"apple"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowin

namespace tallowin {
namespace {

TEST_F(ResultsTable, AHeaderClickSortsCaseIgnoredAndStableAndTheThirdRestoresTheOrder) {
    FillList(form.resultTable(), {u"Source Filename"_s, u"Extraction Results"_s},
             {{u"/b"_s, u"pear"_s},
              {u"/a"_s, u"Apple"_s},
              {u"/b"_s, u"apple"_s},
              {u"/c"_s, u"banana"_s}});
    form.modelOf(form.resultTable()).publishPendingRows();
    // Row 3 is unchecked so the test can see that a row's check moves with it while sorting.
    form.resultTable().setChecked(3, false);
    // Each row becomes "path|result", followed by " -" when unchecked.
    const auto texts = [&] {
        QStringList list;
        for (qsizetype i = 0; i < form.resultTable().size(); ++i) {
            list.append(form.resultTable().cellText(i, 0) + u'|' +
                        form.resultTable().cellText(i, 1) +
                        (form.resultTable().isChecked(i) ? u""_s : u" -"_s));
        }
        return list;
    };
    // Emitting the header's sectionClicked signal directly stands for a click on column 1.
    Find<ReportListView>(form, "ListView2")->header()->sectionClicked(1);
    // "Apple" and "apple" are equal with case ignored: they keep their order.
    EXPECT_EQ(texts(), (QStringList{u"/a|Apple"_s, u"/b|apple"_s, u"/c|banana -"_s, u"/b|pear"_s}));
    Find<ReportListView>(form, "ListView2")->header()->sectionClicked(1);
    // The second click sorts descending, and the equal pair Apple/apple still keeps its original
    // order.
    EXPECT_EQ(texts(), (QStringList{u"/b|pear"_s, u"/c|banana -"_s, u"/a|Apple"_s, u"/b|apple"_s}));
    form.resultTable().removeRowAt(1);  // rows removed while sorted stay removed
    // The third click restores the fill order without the removed banana row and hides the sort
    // indicator.
    Find<ReportListView>(form, "ListView2")->header()->sectionClicked(1);
    EXPECT_EQ(texts(), (QStringList{u"/b|pear"_s, u"/a|Apple"_s, u"/b|apple"_s}));
    EXPECT_FALSE(Find<ReportListView>(form, "ListView2")->header()->isSortIndicatorShown());

    Find<ReportListView>(form, "ListView2")->header()->sectionClicked(0);
    // Sorting on column 0 puts /a first; the two /b rows keep their original order, pear before
    // apple.
    EXPECT_EQ(texts(), (QStringList{u"/a|Apple"_s, u"/b|pear"_s, u"/b|apple"_s}));
    EXPECT_TRUE(form.resultTable().containsResultText(u"pear"_s));  // the index follows
}

// Shows that a header click while busy is ignored. The sort cycle is ascending, descending, then
// restore, so if the busy click had counted, the next two clicks would bring back r0, r1, r2
// instead of the descending order expected.
TEST_F(ResultsTable, NoSortWhileACommandRuns) {
    fill(3);
    form.resultTable().setChecked(0, false);
    form.setBusyPointer(true);
    Find<ReportListView>(form, "ListView2")->header()->sectionClicked(0);
    form.setBusyPointer(false);
    Find<ReportListView>(form, "ListView2")->header()->sectionClicked(0);
    Find<ReportListView>(form, "ListView2")->header()->sectionClicked(0);  // descending
    EXPECT_EQ(rows(), (QStringList{u"r2"_s, u"r1"_s, u"-r0"_s}));
}

}  // namespace
}  // namespace tallowin
