/*
 * Drives the line commands through the window's own controls and buttons. Parameterised suites run
 * the shared containing cases, commands that are refused or ignored (which must leave earlier
 * results alone), and the parsing of line numbers typed into Text5 with the reports it makes.
 * Single tests change controls while a run lets events through, check button captions and grid
 * cells, and make a real mouse click. The `fake.events.onYield` hook is called with a running
 * count each time a run yields. Tests use it to edit controls in the middle of a run or to record
 * what the window looks like at that moment.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/reportlistview.h"
#include "linecommandsfixture.h"
#include "support/containingcases.h"
#include "support/controls.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::LineCommandsWindow;
using testing::ShownDialog;

using testing::ContainingCase;
using testing::ContainingCommand;

class Form1TextCommands : public LineCommandsWindow,
                          public ::testing::WithParamInterface<ContainingCase> {};

// The shared cases through the window: the files in the list, the options in Check1, Check14
// and the three search boxes, the text in Text1 or Text2 and a click on the command's button.
TEST_P(Form1TextCommands, KeepTheMatchingLinesAsRead) {
    const ContainingCase& c = GetParam();
    QStringList paths;
    for (const testing::CaseFile& file : c.files) {
        // Files are written and added in case order, and the same paths go to `c.rowTexts` to
        // build the expected "text|subitem" rows.
        paths.append(folder.write(file.name, file.bytes));
        form->inputFileList().appendRow(paths.back());
    }
    Find<QCheckBox>(form, "Check1")->setChecked(c.removeDuplicates);
    Find<QCheckBox>(form, "Check14")->setChecked(c.showSource);
    Find<QCheckBox>(form, "MatchCase")->setChecked(c.search.matchCase);
    Find<QCheckBox>(form, "WholeWord")->setChecked(c.search.wholeWord);
    Find<QCheckBox>(form, "RegularExpression")->setChecked(c.search.regex);
    // The containing command reads Text1 and runs from PushButton2. The not-containing command
    // reads Text2 and runs from PushButton8.
    if (c.command == ContainingCommand::Containing) {
        Find<QLineEdit>(form, "Text1")->setText(c.searchText);
        Find<QPushButton>(form, "PushButton2")->click();
    } else {
        Find<QLineEdit>(form, "Text2")->setText(c.searchText);
        Find<QPushButton>(form, "PushButton8")->click();
    }
    EXPECT_EQ(testing::RowTexts(form->resultTable(), testing::RowForm::TextAndSubItem),
              c.rowTexts(paths, u"|"));
    // With the source shown, the table has two captioned columns. Without it, there is one
    // "Results" column.
    const QStringList expectedCaptions =
        c.showSource ? QStringList{u"Source Filename"_s, u"Extraction Results"_s}
                     : QStringList{u"Results"_s};
    EXPECT_EQ(captions(), expectedCaptions);
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_TRUE(fake.errors.reports.empty());
    expectAtRest();
}

INSTANTIATE_TEST_SUITE_P(Shared, Form1TextCommands, ::testing::ValuesIn(testing::ContainingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// With "Match case" unticked, "pear" finds only "Pear,4": "Pineapple" does not contain "pear".
const QByteArray kFruit = "Green APPLE,12\r\nPineapple,3\r\nPear,4\r\n";

enum class Command { Containing, NotContaining, ByNumber };

// One refused or ignored click. `busy` sets the running flag before the click, `withFiles` adds
// one file first, and `messages` lists the boxes expected, in order.
struct RefusalCase {
    const char* name;
    Command command;
    bool busy;
    QString text;
    bool withFiles;
    QStringList messages;
    bool regex = false;  // "Regular expression" ticked
};

class Form1LineCommandRefusals : public LineCommandsWindow,
                                 public ::testing::WithParamInterface<RefusalCase> {};

// A refused or ignored command leaves the previous results, columns included, as they were.
TEST_P(Form1LineCommandRefusals, LeaveTheResultTableAsItWas) {
    const RefusalCase& c = GetParam();
    if (c.withFiles) {
        addFiles({"apple\n"});
    }
    RowList& table = form->resultTable();
    // The table is seeded with two columns and one old row, so that any clearing or recaptioning
    // by a refused command would show.
    table.clearColumns();
    table.appendColumn(u"Source Filename"_s, 3000);
    table.appendColumn(u"Extraction Results"_s, 4400);
    table.appendRow(u"/old/path.csv"_s, u"old result"_s);
    // With the flag set, the click is ignored without a message: every Busy case expects none.
    form->setLineCommandRunning(c.busy);
    Find<QCheckBox>(form, "RegularExpression")->setChecked(c.regex);
    QPushButton* button = nullptr;
    switch (c.command) {
        case Command::Containing:
            Find<QLineEdit>(form, "Text1")->setText(c.text);
            button = Find<QPushButton>(form, "PushButton2");
            break;
        case Command::NotContaining:
            Find<QLineEdit>(form, "Text2")->setText(c.text);
            button = Find<QPushButton>(form, "PushButton8");
            break;
        case Command::ByNumber:
            Find<QLineEdit>(form, "Text5")->setText(c.text);
            button = Find<QPushButton>(form, "PushButton7");
            break;
    }
    button->click();

    // Every box shown is a plain OK box with the window caption and no icon.
    EXPECT_EQ(fake.dialogs.messageTexts(), c.messages);
    for (const ShownDialog& shown : fake.dialogs.shown) {
        EXPECT_EQ(shown.caption, u"Tallowin"_s);
        EXPECT_EQ(shown.icon, MessageIcon::None);
        EXPECT_EQ(shown.buttons, MessageButtons::Ok);
    }
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table.text(0), u"/old/path.csv"_s);
    EXPECT_EQ(table.row(0).subItem, u"old result"_s);
    EXPECT_EQ(captions(), (QStringList{u"Source Filename"_s, u"Extraction Results"_s}));
    // A refused command neither sets nor clears the running flag.
    EXPECT_EQ(form->lineCommandRunning(), c.busy);
    EXPECT_TRUE(fake.errors.reports.empty());
}

const QString kFillOut = u"Fill out text to use to extract lines."_s;
const QString kNoFiles = u"No files added."_s;
const QString kBadPattern =
    u"The regular expression cannot be used: missing closing parenthesis at offset 3"_s;
const QString kBadClass =
    u"The regular expression cannot be used: missing terminating ] for character class at "
    u"offset 2"_s;

// The cases fix the order of the checks. Empty text is reported even when there are no files, a
// pattern that does not compile is reported before the file list, and missing files are reported
// before Text5 is parsed: "x" with no files gives only "No files added.". A single space counts as
// text for the not-containing command.
INSTANTIATE_TEST_SUITE_P(
    Checks, Form1LineCommandRefusals,
    ::testing::Values(
        RefusalCase{"ContainingEmptyTextFirst", Command::Containing, false, {}, false, {kFillOut}},
        // A pattern that does not compile is refused before the file list is looked at.
        RefusalCase{"ContainingPatternThatDoesNotCompile",
                    Command::Containing,
                    false,
                    u"a(b"_s,
                    true,
                    {kBadPattern},
                    true},
        RefusalCase{"NotContainingPatternBeforeFiles",
                    Command::NotContaining,
                    false,
                    u"[x"_s,
                    false,
                    {kBadClass},
                    true},
        RefusalCase{"ContainingEmptyText", Command::Containing, false, {}, true, {kFillOut}},
        RefusalCase{"ContainingNoFiles", Command::Containing, false, u"a"_s, false, {kNoFiles}},
        RefusalCase{"ContainingBusy", Command::Containing, true, u"a"_s, true, {}},
        RefusalCase{
            "NotContainingEmptyTextFirst", Command::NotContaining, false, {}, false, {kFillOut}},
        RefusalCase{"NotContainingEmptyText", Command::NotContaining, false, {}, true, {kFillOut}},
        RefusalCase{
            "NotContainingNoFiles", Command::NotContaining, false, u" "_s, false, {kNoFiles}},
        RefusalCase{"NotContainingBusy", Command::NotContaining, true, u"a"_s, true, {}},
        RefusalCase{"ByNumberEmptyTextFirst", Command::ByNumber, false, {}, false, {kFillOut}},
        RefusalCase{"ByNumberEmptyText", Command::ByNumber, false, {}, true, {kFillOut}},
        RefusalCase{"ByNumberNoFiles", Command::ByNumber, false, u"1"_s, false, {kNoFiles}},
        RefusalCase{
            "ByNumberNoFilesBadNumber", Command::ByNumber, false, u"x"_s, false, {kNoFiles}},
        RefusalCase{"ByNumberBusy", Command::ByNumber, true, u"1"_s, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineCommandsWindow, EditingText1DuringARunCountsFromTheNextLine) {
    addFiles({"a1\nb1\na2\nb2\n"});
    Find<QLineEdit>(form, "Text1")->setText(u"a"_s);
    // Typed while the run lets events through, once the first line is in.
    fake.events.onYield = [&](int) {
        if (results().size() == 1) {
            Find<QLineEdit>(form, "Text1")->setText(u"B"_s);
        }
    };
    Find<QPushButton>(form, "PushButton2")->click();
    EXPECT_EQ(results(), (QStringList{u"a1"_s, u"b1"_s, u"b2"_s}));
}

// "Remove duplicate results" checked while a run lets events through holds from the next
// result: a duplicate of a result kept before stays, later ones go.
TEST_F(LineCommandsWindow, CheckingRemoveDuplicatesDuringARunCountsFromTheNextResult) {
    addFiles({"a\na\nx\nx\n"});
    fake.events.onYield = [&](int) {
        if (results().size() == 2) {
            // The all-lines command keeps "a" twice before the box is ticked. After that, the
            // first "x" is kept and the second is dropped.
            Find<QCheckBox>(form, "Check1")->setChecked(true);
        }
    };
    Find<QPushButton>(form, "PushButton13")->click();
    EXPECT_EQ(results(), (QStringList{u"a"_s, u"a"_s, u"x"_s}));
}

const QByteArray kFive = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";
const QByteArray kTen = "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7\r\nL8\r\nL9\r\nL10\r\n";

struct ByNumberCase {
    const char* name;
    QString text5;
    bool check1;
    QStringList rows;
    QStringList reports;
};

class Form1LinesByNumber : public LineCommandsWindow,
                           public ::testing::WithParamInterface<ByNumberCase> {};

// Every piece that does not convert is reported once, before the first file is read.
TEST_P(Form1LinesByNumber, TakesTheTypedLinesFromEveryFile) {
    const ByNumberCase& c = GetParam();
    addFiles({kFive, kTen});
    Find<QCheckBox>(form, "Check1")->setChecked(c.check1);
    Find<QLineEdit>(form, "Text5")->setText(c.text5);
    // Stays -1 unless a yield happens. It records the report count at the first yield, which must
    // equal the final count, so every report is made before any file is read.
    qsizetype reportsAtFirstYield = -1;
    fake.events.onYield = [&](int count) {
        if (count == 1) {
            reportsAtFirstYield = qsizetype(fake.errors.reports.size());
        }
        // Changing Text5 on every yield leaves the results as they were: the number list is read
        // once, before the run starts.
        Find<QLineEdit>(form, "Text5")->setText(u"1"_s);  // read once, at the start: no effect
    };

    Find<QPushButton>(form, "PushButton7")->click();

    EXPECT_EQ(results(), c.rows);
    QStringList reports;
    for (const auto& report : fake.errors.reports) {
        reports.append(report.description);
        // Every report carries the same location and line, whichever piece caused it.
        EXPECT_EQ(report.location, u"Form1.PushButton7_Click"_s);
        EXPECT_EQ(report.line, 118);
    }
    EXPECT_EQ(reports, c.reports);
    // Converts a `size_t` count so it can be compared with the `qsizetype` recorded at the first
    // yield.
    EXPECT_EQ(reportsAtFirstYield, c.reports.size());
    EXPECT_TRUE(fake.dialogs.shown.empty());
    expectAtRest();
}

// Builds the report text for a piece that is not a number. Pieces are counted from 1.
QString NotANumber(int piece, const QString& text) {
    return u"Piece "_s + QString::number(piece) + u" of the line number list, \""_s + text +
           u"\", is not a number."_s;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Form1LinesByNumber,
    ::testing::Values(
        ByNumberCase{"OneThreeFour",
                     u"1,3,4"_s,
                     false,
                     {u"one"_s, u"three"_s, u"four"_s, u"L1"_s, u"L3"_s, u"L4"_s},
                     {}},
        ByNumberCase{"TypedOrder", u"3,1"_s, false, {u"three"_s, u"one"_s, u"L3"_s, u"L1"_s}, {}},
        ByNumberCase{
            "TwiceWithoutCheck1", u"2,2"_s, false, {u"two"_s, u"two"_s, u"L2"_s, u"L2"_s}, {}},
        ByNumberCase{"TwiceWithCheck1", u"2,2"_s, true, {u"two"_s, u"L2"_s}, {}},
        ByNumberCase{"Blanks",
                     u"1, 3 ,4"_s,
                     false,
                     {u"one"_s, u"three"_s, u"four"_s, u"L1"_s, u"L3"_s, u"L4"_s},
                     {}},
        ByNumberCase{"Zero", u"0"_s, false, {}, {}},
        ByNumberCase{"Negative", u"-2"_s, false, {}, {}},
        ByNumberCase{"BeyondAShortFile", u"9"_s, false, {u"L9"_s}, {}},
        ByNumberCase{"EmptyPiece",
                     u"1,,2"_s,
                     false,
                     {u"one"_s, u"two"_s, u"L1"_s, u"L2"_s},
                     {u"Piece 2 of the line number list is empty."_s}},
        ByNumberCase{"Range", u"1-3"_s, false, {u"one"_s, u"L1"_s}, {NotANumber(1, u"1-3"_s)}},
        ByNumberCase{
            "TrailingLetter", u"5x"_s, false, {u"five"_s, u"L5"_s}, {NotANumber(1, u"5x"_s)}},
        ByNumberCase{"HalfToEvenDown", u"2.5"_s, false, {u"two"_s, u"L2"_s}, {}},
        ByNumberCase{"HalfToEvenUp", u"3.5"_s, false, {u"four"_s, u"L4"_s}, {}},
        ByNumberCase{"Nearest", u"2.7"_s, false, {u"three"_s, u"L3"_s}, {}},
        ByNumberCase{"SeveralBadPieces",
                     u"x,1,2.5x,,3"_s,
                     false,
                     {u"one"_s, u"three"_s, u"L1"_s, u"L3"_s},
                     {NotANumber(1, u"x"_s), NotANumber(3, u"2.5x"_s),
                      u"Piece 4 of the line number list is empty."_s}},
        ByNumberCase{"OutOfRange",
                     u"99999999999,2"_s,
                     false,
                     {u"two"_s, u"L2"_s},
                     {u"Piece 1 of the line number list, \"99999999999\", is outside the range "
                      u"-2147483648 to 2147483647."_s}}),
    [](const auto& info) { return std::string(info.param.name); });

// A number above 32767 is an ordinary line number.
TEST_F(LineCommandsWindow, LineFortyThousandIsTakenWithoutAReport) {
    QByteArray big;
    for (int i = 1; i <= 40001; ++i) {
        big += "line " + QByteArray::number(i) + "\r\n";
    }
    addFiles({kFive, big});
    Find<QLineEdit>(form, "Text5")->setText(u"40000,2"_s);
    Find<QPushButton>(form, "PushButton7")->click();
    EXPECT_EQ(results(), (QStringList{u"two"_s, u"line 40000"_s, u"line 2"_s}));
    EXPECT_TRUE(fake.errors.reports.empty());
    expectAtRest();
}

TEST_F(LineCommandsWindow, LinesByNumberBesideTheirSourcePath) {
    addFiles({kFive, kTen});
    Find<QCheckBox>(form, "Check14")->setChecked(true);
    Find<QLineEdit>(form, "Text5")->setText(u"5,1"_s);
    Find<QPushButton>(form, "PushButton7")->click();
    // Within each file, lines come in typed order (5, then 1), and the files follow list order.
    EXPECT_EQ(results(), (QStringList{u"#1|five"_s, u"#1|one"_s, u"#2|L5"_s, u"#2|L1"_s}));
    EXPECT_EQ(captions(), (QStringList{u"Source Filename"_s, u"Extraction Results"_s}));
}

TEST_F(LineCommandsWindow, ResultTableIsEnabledWheneverTheWindowRunsDuringLinesByNumber) {
    addFiles({kFive, kTen});
    Find<QLineEdit>(form, "Text5")->setText(u"1,2,3"_s);
    int disabledAtYield = 0;
    fake.events.onYield = [&](int) {
        // Counts the yields at which the result table is disabled. There must be none.
        disabledAtYield += Find<ReportListView>(form, "ListView2")->isEnabled() ? 0 : 1;
    };
    Find<QPushButton>(form, "PushButton7")->click();
    // Eight yields for two files and three numbers, and the table is enabled at each of them and
    // after the run.
    EXPECT_EQ(fake.events.count, 2 + 2 * 3);
    EXPECT_EQ(disabledAtYield, 0);
    EXPECT_TRUE(Find<ReportListView>(form, "ListView2")->isEnabled());
}

// The expected caption of a button and its row and column in the grid that holds it.
struct ButtonPlace {
    const char* name;
    QString caption;
    int row;
    int column;
};

class Form1LineCommandButtons : public LineCommandsWindow,
                                public ::testing::WithParamInterface<ButtonPlace> {};

TEST_P(Form1LineCommandButtons, SitInTheirCellWithTheirCaption) {
    QPushButton* button = Find<QPushButton>(form, GetParam().name);
    EXPECT_EQ(button->text(), GetParam().caption);
    QGridLayout* grid = nullptr;
    // Searches every grid layout under the button's parent and keeps the last one that contains
    // the button, because the button may sit in a nested grid.
    for (QGridLayout* candidate : button->parentWidget()->findChildren<QGridLayout*>()) {
        grid = candidate->indexOf(button) >= 0 ? candidate : grid;
    }
    ASSERT_NE(grid, nullptr);
    const int index = grid->indexOf(button);
    ASSERT_GE(index, 0);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    // Only row and column are compared. The spans are read but not checked.
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, GetParam().row);
    EXPECT_EQ(column, GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(
    Window, Form1LineCommandButtons,
    ::testing::Values(
        ButtonPlace{"PushButton2", u"Extract All Lines Containing This Text:"_s, 1, 1},
        ButtonPlace{"PushButton8", u"Extract All Lines Not Contain. This Text:"_s, 2, 1},
        ButtonPlace{"PushButton7", u"Extract Lines By Number:"_s, 3, 1},
        ButtonPlace{"PushButton19", u"Remove Results Containing X"_s, 0, 0},
        ButtonPlace{"PushButton20", u"Remove Results Not Containing X"_s, 0, 1},
        ButtonPlace{"PushButton9", u"Clear List"_s, 0, 2},
        ButtonPlace{"PushButton18", u"Copy Results To Clipboard"_s, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A real mouse click on the shown window reaches the handler.
TEST_F(LineCommandsWindow, MouseClickRunsTheContainingCommand) {
    addFiles({kFruit});
    Find<QLineEdit>(form, "Text1")->setText(u"pear"_s);
    // The window is shown and exposed first, so that the click goes through real mouse events
    // rather than a call to `click()`.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseClick(Find<QPushButton>(form, "PushButton2"), Qt::LeftButton);
    EXPECT_EQ(results(), QStringList{u"Pear,4"_s});
}

}  // namespace
}  // namespace tallowin
