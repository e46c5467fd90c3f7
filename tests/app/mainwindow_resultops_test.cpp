/*
 * Tests the commands that act on results already in the table: removing rows that do or do not
 * contain an asked-for text, clearing, removing a row by double-click, and copying to the
 * clipboard. FillResults sets the table up the way an extraction leaves it, in one column or two.
 * Rows reads it back as "text" or "path|text", so each case compares the whole table. Most tests
 * are parameterised by a case struct. They also check the dialogs shown through the fake platform,
 * and the busy pointer and progress bar caption during and after each command.
 */
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/reportlistview.h"
#include "core/failure.h"
#include "linecommandsfixture.h"
#include "support/controls.h"
#include "support/resulttable.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::LineCommandsWindow;
using testing::RowForm;
using testing::RowTexts;
using testing::ShownDialog;

struct Result {
    QString path;  // empty in the one-column layout
    QString text;
};

// Sets the results table up as an extraction leaves it: one column, or source path and text.
void FillResults(MainWindow& form, bool twoColumns, const std::vector<Result>& rows) {
    // Rows and columns are both cleared first, so nothing the fixture set up earlier can leak into
    // a case.
    RowList& table = form.resultTable();
    table.clearRows();
    table.clearColumns();
    if (twoColumns) {
        table.appendColumn(u"Source Filename"_s, 3000);
        table.appendColumn(u"Extraction Results"_s, 4400);
    } else {
        table.appendColumn(u"Results"_s, 7000);
    }
    for (const Result& row : rows) {
        if (twoColumns) {
            table.appendRow(row.path, row.text);
        } else {
            table.appendRow(row.text);
        }
    }
}

// Each row as "text" or "path|text".
QStringList Rows(MainWindow& form) {
    return RowTexts(form.resultTable(), RowForm::TextAndSubItem);
}

// Picks which button a case presses: PushButton19 removes results containing the text,
// PushButton20 those not containing it.
enum class Remove { Containing, NotContaining };

struct RemoveCase {
    const char* name;
    Remove command;
    bool twoColumns;
    std::vector<Result> rows;
    // The text the fake input box returns; a null QString stands for a cancelled box, and the
    // cases then expect the rows unchanged and no message.
    QString answer;
    QStringList remaining;
    // The message boxes expected after the input box, in order; empty when none should follow.
    QStringList messages;
};

class Form1RemoveResults : public LineCommandsWindow,
                           public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(Form1RemoveResults, FilterTheResultColumn) {
    const RemoveCase& c = GetParam();
    FillResults(*form, c.twoColumns, c.rows);
    fake.dialogs.inputs.enqueue(c.answer);
    bool busyDuringMessage = false;
    // Runs at every dialog, so the value left is the pointer state during the last dialog shown.
    fake.dialogs.onShow = [&](const ShownDialog&) { busyDuringMessage = form->isBusyPointer(); };

    (c.command == Remove::Containing ? Find<QPushButton>(form, "PushButton19")
                                     : Find<QPushButton>(form, "PushButton20"))
        ->click();

    EXPECT_EQ(Rows(*form), c.remaining);
    // The input box is always asked first, even on an empty list; the no-results message only
    // follows an answer.
    ASSERT_FALSE(fake.dialogs.shown.empty());
    const ShownDialog& ask = fake.dialogs.shown.front();
    EXPECT_EQ(ask.kind, ShownDialog::Kind::Input);
    EXPECT_EQ(ask.text, c.command == Remove::Containing
                            ? u"Remove results containing this text: "_s
                            : u"Remove results not containing this text: "_s);
    EXPECT_EQ(ask.caption, u"Tallowin"_s);
    EXPECT_TRUE(ask.preset.isEmpty());
    EXPECT_EQ(fake.dialogs.messageTexts(), c.messages);
    // The pointer is expected busy only while a message stands; after the command it must be idle
    // in every case.
    if (!c.messages.isEmpty()) {
        EXPECT_TRUE(busyDuringMessage);
        EXPECT_EQ(fake.dialogs.shown.back().caption, u"Tallowin"_s);
    }
    EXPECT_FALSE(form->isBusyPointer());
    EXPECT_TRUE(fake.errors.reports.empty());
}

// Two of the three rows contain "ABC", so "abc" splits them 2 to 1 and shows the match ignores
// case.
const std::vector<Result> kOneColumn = {{{}, u"xABCx"_s}, {{}, u"abd"_s}, {{}, u"ABC"_s}};
// "apple" is in the paths of rows 0 and 2 but only in the text of row 1, so the two-column cases
// show that only the result text is searched; row 2's empty text contains nothing.
const std::vector<Result> kTwoColumns = {{u"/data/apple.csv"_s, u"pear,4"_s},
                                         {u"/data/fruit.csv"_s, u"Green APPLE,12"_s},
                                         {u"/data/apple.csv"_s, QString()}};
const QString kNoResults = u"There are no results to remove."_s;

// Containing "abc" leaves only abd, and not containing "abc" leaves the other two. On an empty
// list an answered box yields kNoResults, while a cancelled box yields no message at all.
INSTANTIATE_TEST_SUITE_P(
    Examples, Form1RemoveResults,
    ::testing::Values(
        RemoveCase{
            "ContainingOneColumn", Remove::Containing, false, kOneColumn, u"abc"_s, {u"abd"_s}, {}},
        RemoveCase{"NotContainingOneColumn",
                   Remove::NotContaining,
                   false,
                   kOneColumn,
                   u"abc"_s,
                   {u"xABCx"_s, u"ABC"_s},
                   {}},
        RemoveCase{"ContainingIgnoresTheSourcePath",
                   Remove::Containing,
                   true,
                   kTwoColumns,
                   u"apple"_s,
                   {u"/data/apple.csv|pear,4"_s, u"/data/apple.csv|"_s},
                   {}},
        RemoveCase{"NotContainingTestsTheResultOnly",
                   Remove::NotContaining,
                   true,
                   kTwoColumns,
                   u"APPLE"_s,
                   {u"/data/fruit.csv|Green APPLE,12"_s},
                   {}},
        RemoveCase{"EmptyListAfterAText", Remove::Containing, false, {}, u"a"_s, {}, {kNoResults}},
        RemoveCase{
            "EmptyListAfterATextNot", Remove::NotContaining, true, {}, u"a"_s, {}, {kNoResults}},
        RemoveCase{"EmptyListCancelled", Remove::Containing, false, {}, QString(), {}, {}},
        RemoveCase{"CancelledLeavesTheRows",
                   Remove::NotContaining,
                   false,
                   kOneColumn,
                   QString(),
                   {u"xABCx"_s, u"abd"_s, u"ABC"_s},
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A failing first statement is reported as line 100 of the handler, and with no text the
// command then stops without touching the pointer.
TEST_F(LineCommandsWindow, RemoveResultsReportsAFailingInputBox) {
    FillResults(*form, false, kOneColumn);
    // Fails only the input box, so any later message box would still be shown and recorded.
    fake.dialogs.onShow = [](const ShownDialog& shown) {
        if (shown.kind == ShownDialog::Kind::Input) {
            throw Failure(u"The input box could not be shown."_s);
        }
    };
    // Called directly rather than through the button, yet the report names the button's handler.
    form->removeResultsNotContaining();
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(
        fake.errors.reports[0].text(),
        u"The input box could not be shown.\r\nin Vellumark2021/08/31.Form1.PushButton20_Click "
        u"at line 100\r\rPlease email screenshot of this message to support@quenby.example"_s);
    // The failure leaves all three rows in place.
    EXPECT_EQ(Rows(*form).size(), 3);
    EXPECT_FALSE(form->isBusyPointer());
}

class Form1ClearResults : public LineCommandsWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(Form1ClearResults, RemovesEveryRowAndKeepsTheColumns) {
    // The data is always two-column; the parameter only decides whether the table is built with
    // one column or two.
    FillResults(*form, GetParam(), kTwoColumns);
    Find<QPushButton>(form, "PushButton9")->click();
    EXPECT_EQ(form->resultTable().size(), 0);
    // The view's model is checked too, so the widget cannot keep showing rows that were cleared.
    EXPECT_EQ(Find<ReportListView>(form, "ListView2")->model()->rowCount(), 0);
    const QStringList expected = GetParam()
                                     ? QStringList{u"Source Filename"_s, u"Extraction Results"_s}
                                     : QStringList{u"Results"_s};
    // The columns and their captions survive clearing in both layouts.
    EXPECT_EQ(captions(), expected);
    // Clearing neither asks nor reports, even with rows present.
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, Form1ClearResults, ::testing::Bool());

struct DoubleClickCase {
    const char* name;
    bool busyPointer;
    int selectedRow;  // -1: none
    QStringList remaining;
};

class Form1DoubleClickResult : public LineCommandsWindow,
                               public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(Form1DoubleClickResult, RemovesTheSelectedRowUnlessBusy) {
    FillResults(*form, false, kOneColumn);
    // Without this, the model index taken below would refer to a row the view does not have yet.
    QCoreApplication::processEvents();  // the view sees the appended rows
    if (GetParam().selectedRow >= 0) {
        Find<ReportListView>(form, "ListView2")
            ->setCurrentIndex(
                Find<ReportListView>(form, "ListView2")->model()->index(GetParam().selectedRow, 0));
    }
    // A busy pointer marks a command in progress, and then the double-click must remove nothing;
    // WhileBusy keeps all three rows.
    form->setBusyPointer(GetParam().busyPointer);
    form->removeDoubleClickedResult();
    // Resets the pointer so the form ends idle, whatever the case set.
    form->setBusyPointer(false);
    EXPECT_EQ(Rows(*form), GetParam().remaining);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Form1DoubleClickResult,
    ::testing::Values(DoubleClickCase{"Middle", false, 1, {u"xABCx"_s, u"ABC"_s}},
                      DoubleClickCase{"Last", false, 2, {u"xABCx"_s, u"abd"_s}},
                      DoubleClickCase{"NoSelection", false, -1, {u"xABCx"_s, u"abd"_s, u"ABC"_s}},
                      DoubleClickCase{"WhileBusy", true, 1, {u"xABCx"_s, u"abd"_s, u"ABC"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineCommandsWindow, MouseDoubleClickOnAResultRemovesIt) {
    FillResults(*form, false, kOneColumn);
    form->show();
    // visualRect only gives a usable rectangle once the window is shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QCoreApplication::processEvents();
    const QRect cell =
        Find<ReportListView>(form, "ListView2")
            ->visualRect(Find<ReportListView>(form, "ListView2")->model()->index(1, 0));
    ASSERT_TRUE(cell.isValid());
    // Away from the check box at the start of the cell.
    const QPoint at(cell.right() - 4, cell.center().y());
    // The single click makes row 1 the current row, the row the removal takes (the parameterised
    // cases set it with setCurrentIndex); the double-click then removes abd.
    QTest::mouseClick(Find<ReportListView>(form, "ListView2")->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(Find<ReportListView>(form, "ListView2")->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Rows(*form), (QStringList{u"xABCx"_s, u"ABC"_s}));
}

const QString kCopied =
    u"Results have been copied to the clipboard.\r\rClick a text area where you normally type and "
    u"press Ctrl+V to paste the clipboard."_s;

struct CopyCase {
    const char* name;
    bool twoColumns;
    std::vector<Result> rows;
    // Row indexes to uncheck before copying; unchecked rows are left out of the clipboard text.
    std::vector<int> unchecked;
    QString clipboard;
    // The expected message: the success text unless a case overrides it.
    QString message = kCopied;
};

class Form1CopyResults : public LineCommandsWindow,
                         public ::testing::WithParamInterface<CopyCase> {};

TEST_P(Form1CopyResults, PutsTheAlignedTextOnTheClipboard) {
    const CopyCase& c = GetParam();
    FillResults(*form, c.twoColumns, c.rows);
    for (int row : c.unchecked) {
        form->resultTable().setChecked(row, false);
    }
    // A known earlier value shows whether the command wrote the clipboard or left it alone.
    fake.clipboard.text = u"before"_s;
    QString captionDuringMessage;
    bool busyDuringMessage = false;
    fake.dialogs.onShow = [&](const ShownDialog&) {
        // Captures the progress caption and pointer while the message is up; both must be restored
        // once it closes.
        captionDuringMessage = Find<QProgressBar>(form, "ProgressBar1")->format();
        busyDuringMessage = form->isBusyPointer();
    };

    Find<QPushButton>(form, "PushButton18")->click();

    EXPECT_EQ(fake.clipboard.text, c.clipboard);
    EXPECT_EQ(fake.dialogs.messageTexts(), QStringList{c.message});
    EXPECT_EQ(fake.dialogs.shown.back().caption, u"Tallowin"_s);
    EXPECT_EQ(captionDuringMessage, u"Copying text to clipboard.. please wait.."_s);
    EXPECT_TRUE(busyDuringMessage);
    EXPECT_EQ(Find<QProgressBar>(form, "ProgressBar1")->format(), u"Progress Bar"_s);
    EXPECT_FALSE(form->isBusyPointer());
    EXPECT_TRUE(fake.errors.reports.empty());
}

// One column: each row is followed by "\r\n", without padding and with trailing spaces dropped, so
// "a b  " copies as "a b". Two columns: paths are padded to the longest path, 8 characters for
// long.csv, so f1.csv gets two spaces, then a tab and the text. An unchecked row is not copied,
// but its path still sets the padding. With no rows, the clipboard keeps "before" and the message
// says there is nothing to copy.
INSTANTIATE_TEST_SUITE_P(
    Examples, Form1CopyResults,
    ::testing::Values(CopyCase{"OneColumn",
                               false,
                               {{{}, u"ab"_s}, {{}, u"abcd"_s}, {{}, u"a b  "_s}},
                               {},
                               u"ab\r\nabcd\r\na b\r\n"_s},
                      CopyCase{"TwoColumns",
                               true,
                               {{u"f1.csv"_s, u"x"_s}, {u"long.csv"_s, u"yy"_s}},
                               {},
                               u"f1.csv  \tx\r\nlong.csv\tyy\r\n"_s},
                      CopyCase{"UncheckedRowWidensOnly",
                               true,
                               {{u"f1.csv"_s, u"x"_s}, {u"long.csv"_s, u"yy"_s}},
                               {1},
                               u"f1.csv  \tx\r\n"_s},
                      CopyCase{"EmptyListLeavesTheClipboardAndSaysSo",
                               false,
                               {},
                               {},
                               u"before"_s,
                               u"There are no results to copy."_s}),
    [](const auto& info) { return std::string(info.param.name); });

// A clipboard held by another program is reported instead of claiming success.
TEST_F(LineCommandsWindow, CopyResultsSaysWhenTheClipboardStaysLocked) {
    FillResults(*form, false, kOneColumn);
    fake.clipboard.text = u"before"_s;
    // A million failures outlast every retry, so the command has to give up.
    fake.clipboard.failuresLeft = 1000000;
    Find<QPushButton>(form, "PushButton18")->click();
    EXPECT_EQ(fake.clipboard.text, u"before"_s);
    // It gives up after 1000 clear attempts and 1000 set attempts.
    EXPECT_EQ(fake.clipboard.clearAttempts, 1000);
    EXPECT_EQ(fake.clipboard.setAttempts, 1000);
    ASSERT_EQ(fake.dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(fake.dialogs.messageTexts()[0].startsWith(
        u"The results could not be copied to the clipboard.\r\r"_s));
    // More text follows the fixed opening of the failure message.
    EXPECT_GT(fake.dialogs.messageTexts()[0].size(),
              u"The results could not be copied to the clipboard.\r\r"_s.size());
    // The caption and pointer are restored on the failure path as well.
    EXPECT_EQ(Find<QProgressBar>(form, "ProgressBar1")->format(), u"Progress Bar"_s);
    EXPECT_FALSE(form->isBusyPointer());
}

}  // namespace
}  // namespace tallowin
