/*
 * Tests RowList's contents and its notifications. The plain tests cover the exact-text duplicate
 * index, the two-column layout where the result is the sub-item, UTF-8 and UTF-16 appends,
 * columns, case-blind sorting with a return to append order, and nested use holds. The observer
 * tests attach a RecordingObserver to a filled list, apply one change and compare the logged
 * lines: appends are told once per batch, removals as ranges from the bottom up, too many ranges
 * as one reset, and most row changes come after an "up to date" line. A last table checks which
 * changes move changeCount.
 */
#include "core/rowlist.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <ostream>
#include <vector>

#include "support/qtprinters.h"
#include "support/resulttable.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::RowTexts;

// Writes down every notification, one line each, for comparison with what a view must hear.
class RecordingObserver final : public RowListObserver {
public:
    // Registers itself on construction and unregisters in its destructor, so the list it watches
    // must outlive it.
    explicit RecordingObserver(RowList& list) : m_list(list) { m_list.addObserver(this); }
    ~RecordingObserver() { m_list.removeObserver(this); }

    // Each override appends one fixed line to heard, so a whole series of notifications can be
    // compared as a single QStringList.
    void bringUpToDate() override { heard.append(u"up to date"_s); }
    void rowsAppended() override { heard.append(u"appended"_s); }
    void aboutToRemoveRows(qsizetype first, qsizetype last) override {
        heard.append(u"remove %1-%2"_s.arg(first).arg(last));
    }
    void removedRows(qsizetype first, qsizetype last) override {
        heard.append(u"removed %1-%2"_s.arg(first).arg(last));
    }
    void aboutToReset() override { heard.append(u"reset"_s); }
    void resetDone() override { heard.append(u"was reset"_s); }
    void aboutToReorder() override { heard.append(u"reorder"_s); }
    void reordered() override { heard.append(u"reordered"_s); }
    // checkMarksOnly separates check-mark changes from text changes; the log marks them "checks"
    // or "texts", followed by the row range.
    void cellsChanged(qsizetype first, qsizetype last, bool checkMarksOnly) override {
        heard.append(
            u"%1 %2-%3"_s.arg(checkMarksOnly ? u"checks"_s : u"texts"_s).arg(first).arg(last));
    }
    void aboutToInsertColumns(int first, int last) override {
        // A single column is logged as "column N" and several as a range, so the expected lists
        // show whether columns arrived together.
        heard.append(first == last ? u"insert column %1"_s.arg(first)
                                   : u"insert columns %1-%2"_s.arg(first).arg(last));
    }
    void insertedColumns(int first, int last) override {
        heard.append(first == last ? u"inserted column %1"_s.arg(first)
                                   : u"inserted columns %1-%2"_s.arg(first).arg(last));
    }
    void aboutToRemoveColumns(int first, int last) override {
        heard.append(u"remove columns %1-%2"_s.arg(first).arg(last));
    }
    void removedColumns(int first, int last) override {
        heard.append(u"removed columns %1-%2"_s.arg(first).arg(last));
    }
    void columnCaptionChanged(int column) override { heard.append(u"caption %1"_s.arg(column)); }
    void columnResized(int column, int widthTwips) override {
        heard.append(u"width %1 %2"_s.arg(column).arg(widthTwips));
    }

    // Public, so tests can read and clear it between steps.
    QStringList heard;

private:
    RowList& m_list;
};

// Appends count rows with texts "0", "1", and so on, so row i holds the number i until rows move.
void AppendNumbered(RowList& list, int count) {
    for (int i = 0; i < count; ++i) {
        list.appendRow(QString::number(i));
    }
}

// containsText uses an index kept in step with the rows. Rows x, y, x lose row 0; the other "x",
// now at row 1, is still found. Removing that one leaves none. Lookup is exact, so "X" and "y "
// are never found. clearRows empties the index, and the next append fills it again.
TEST(RowList, DuplicateIndexAnswersLikeAScanThroughAppendsRemovalsAndClears) {
    RowList model;
    model.appendRow(u"x"_s);
    model.appendRow(u"y"_s);
    EXPECT_TRUE(model.containsText(u"x"_s));
    model.appendRow(u"x"_s);
    model.removeRowAt(0);
    EXPECT_TRUE(model.containsText(u"x"_s)) << "one x is left";
    model.removeRowAt(1);
    EXPECT_FALSE(model.containsText(u"x"_s));
    EXPECT_FALSE(model.containsText(u"X"_s));
    model.clearRows();
    EXPECT_FALSE(model.containsText(u"y"_s));
    model.appendRow(u"y"_s);
    EXPECT_TRUE(model.containsText(u"y"_s));
    EXPECT_FALSE(model.containsText(u"y "_s));
}

// With a sub-item, containsResultText looks at the sub-item rather than the path, while
// containsText still looks at the path.
TEST(RowList, ResultTextIsTheSubItemInTheTwoColumnLayout) {
    RowList model;
    model.appendRow(u"/data/a.csv"_s, u"x"_s);
    EXPECT_TRUE(model.containsResultText(u"x"_s));
    EXPECT_FALSE(model.containsResultText(u"/data/a.csv"_s));
    EXPECT_TRUE(model.containsText(u"/data/a.csv"_s));
    model.appendRow(u"/data/b.csv"_s, u"z"_s);
    EXPECT_TRUE(model.containsResultText(u"z"_s));
    EXPECT_FALSE(model.containsResultText(u"/data/b.csv"_s));
}

TEST(RowList, Utf8ResultsAreJudgedLikeUtf16Ones) {
    RowList list;
    const QString path = u"/data/caf\u00E9.csv"_s;
    // appendResultUtf8 and appendResult share one duplicate check: the same text as UTF-8 bytes or
    // as UTF-16 counts as one result, so the second append of each pair returns false and only two
    // rows exist.
    EXPECT_TRUE(list.appendResultUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80", &path, true));
    EXPECT_FALSE(list.appendResult(u"caf\u00E9 \U0001F600"_s, nullptr, true));
    EXPECT_TRUE(list.appendResult(u"other"_s, &path, true));
    EXPECT_FALSE(list.appendResultUtf8("other", nullptr, true));
    ASSERT_EQ(list.size(), 2);
    // The path goes in kFirstColumn and the result in kSubItemColumn, whichever encoding the
    // result was given in.
    EXPECT_EQ(list.cellText(0, kFirstColumn), path);
    EXPECT_EQ(list.cellText(0, kSubItemColumn), u"caf\u00E9 \U0001F600"_s);
    EXPECT_EQ(list.resultUtf8(1).toByteArray(), QByteArray("other"));
    // cellUtf8 returns the path as UTF-8 even though it was given as a QString.
    EXPECT_EQ(list.cellUtf8(1, 0).toByteArray(), path.toUtf8());
    // "café" plus a space is 5 UTF-16 units, and the last character lies outside the basic plane
    // and takes a surrogate pair. That makes 7, so cellLength counts UTF-16 units, not the 6
    // characters.
    EXPECT_EQ(list.cellLength(0, 1), 7);
    EXPECT_EQ(list.subItemCount(0), 1);
}

TEST(RowList, ColumnsKeepCaptionsAndWidths) {
    RowList list;
    list.appendColumn(u"Source Filename"_s, 3000);
    list.appendColumn(u"Extraction Results"_s, 4400);
    // Setting one column's width or caption leaves its other value and the other column untouched;
    // clearColumns then removes both columns.
    list.setColumnWidth(0, 2500);
    list.setColumnCaption(1, u"Looking at a.csv"_s);
    ASSERT_EQ(list.columnTotal(), 2);
    EXPECT_EQ(list.column(0).caption, u"Source Filename"_s);
    EXPECT_EQ(list.column(0).widthTwips, 2500);
    EXPECT_EQ(list.column(1).caption, u"Looking at a.csv"_s);
    EXPECT_EQ(list.column(1).widthTwips, 4400);
    list.clearColumns();
    EXPECT_EQ(list.columnTotal(), 0);
}

// Sorting ignores case and keeps equal texts in order; the rows appended after a sort, and the
// rows a removal leaves, still go back to the order they were appended in.
TEST(RowList, SortsAndPutsTheRowsBackInTheOrderTheyWereAppended) {
    RowList list;
    for (const QString& text : {u"b"_s, u"C"_s, u"a"_s, u"B"_s}) {
        list.appendRow(text);
    }
    // Sorting ignores case, and equal keys keep their current order, so "b" stays ahead of "B".
    list.sortByColumn(kFirstColumn, Qt::AscendingOrder);
    EXPECT_EQ(RowTexts(list), (QStringList{u"a"_s, u"b"_s, u"B"_s, u"C"_s}));
    // Descending order still keeps "b" ahead of "B": equal keys are not reversed.
    list.sortByColumn(kFirstColumn, Qt::DescendingOrder);
    EXPECT_EQ(RowTexts(list), (QStringList{u"C"_s, u"b"_s, u"B"_s, u"a"_s}));
    list.appendRow(u"0"_s);
    // "0" was appended after the sort and sits at the end. Row 1 in the sorted order holds "b".
    list.removeRowAt(1);  // "b"
    list.restoreAppendOrder();
    // Append order was b, C, a, B, 0; with "b" removed, that leaves C, a, B, 0.
    EXPECT_EQ(RowTexts(list), (QStringList{u"C"_s, u"a"_s, u"B"_s, u"0"_s}));
    // Back in append order, rows need no record of it until the next sort.
    list.appendRow(u"z"_s);
    // "z", appended while still in append order, returns to the end after this sort and restore.
    list.sortByColumn(kFirstColumn, Qt::AscendingOrder);
    list.restoreAppendOrder();
    EXPECT_EQ(RowTexts(list), (QStringList{u"C"_s, u"a"_s, u"B"_s, u"0"_s, u"z"_s}));
}

TEST(RowList, HoldsCountUntilTheLastEnds) {
    RowList list;
    EXPECT_FALSE(list.inUse());
    {
        // Holds are scoped and nest. The list stays in use until the last hold ends, and a Reading
        // hold keeps isBeingRead true even while a Filling hold is open inside it.
        const RowList::Hold reading(list, RowList::Use::Reading);
        {
            const RowList::Hold filling(list, RowList::Use::Filling);
            EXPECT_TRUE(list.isBeingRead());
        }
        EXPECT_TRUE(list.inUse());
        EXPECT_TRUE(list.isBeingRead());
    }
    const RowList::Hold filling(list, RowList::Use::Filling);
    EXPECT_TRUE(list.inUse());
    // A Filling hold alone makes the list in use but not being read.
    EXPECT_FALSE(list.isBeingRead());
}

// What an observer hears of each change, from a list of rows "0".."9" in two columns.
struct HeardCase {
    const char* name;
    std::function<void(RowList&)> change;
    QStringList heard;
};

void PrintTo(const HeardCase& c, std::ostream* out) {
    *out << c.name;
}

class RowListObserverTest : public ::testing::TestWithParam<HeardCase> {};

// The observer attaches after the columns and ten rows are in place, so it hears only the change
// under test.
TEST_P(RowListObserverTest, HearsTheChangeAsAViewMustFollowIt) {
    RowList list;
    list.appendColumn(u"Source"_s, 1000);
    list.appendColumn(u"Results"_s, 2000);
    AppendNumbered(list, 10);
    RecordingObserver observer(list);
    GetParam().change(list);
    EXPECT_EQ(observer.heard, GetParam().heard);
}

// Returns ranges positions, two apart, starting at from, so no two are adjacent and each becomes
// its own removal range: EveryOther(1, 3) gives 1, 3, 5.
std::vector<qsizetype> EveryOther(qsizetype from, qsizetype ranges) {
    std::vector<qsizetype> positions;
    for (qsizetype i = 0; i < ranges; ++i) {
        positions.push_back(from + 2 * i);
    }
    return positions;
}

// Most row changes send "up to date" before their own notice. Appends, resets, a plain column
// append, caption changes and width changes do not, and a change that alters nothing sends
// nothing.
INSTANTIATE_TEST_SUITE_P(
    EveryChange, RowListObserverTest,
    ::testing::Values(
        HeardCase{"AppendsOnceForABatch",
                  [](RowList& l) {
                      // Three rows and one result form a single batch, and the observer hears one
                      // "appended" for all four.
                      AppendNumbered(l, 3);
                      // With duplicates refused, "3" is already among the rows "0" to "9", so the
                      // RefusedDuplicate case appends nothing and nothing is heard.
                      l.appendResult(u"r"_s, nullptr, false);
                  },
                  {u"appended"_s}},
        HeardCase{"RefusedDuplicateIsNoAppend",
                  [](RowList& l) { l.appendResult(u"3"_s, nullptr, true); },
                  {}},
        HeardCase{"AdjacentRowsAreOneRemoval",
                  [](RowList& l) {
                      // Three adjacent rows collapse into one range, told once before and once
                      // after the removal.
                      l.removeRowsAt({1, 2, 3});
                  },
                  {u"up to date"_s, u"remove 1-3"_s, u"removed 1-3"_s}},
        HeardCase{"RangesGoFromTheBottom",
                  [](RowList& l) {
                      // Ranges are told from the bottom up (9, then 4-5, then 0), so the row
                      // numbers of each range are still valid when it is announced.
                      l.removeRowsAt({0, 4, 5, 9});
                  },
                  {u"up to date"_s, u"remove 9-9"_s, u"removed 9-9"_s, u"remove 4-5"_s,
                   u"removed 4-5"_s, u"remove 0-0"_s, u"removed 0-0"_s}},
        HeardCase{"NoRowsNoRemoval", [](RowList& l) { l.removeRowsAt({}); }, {}},
        HeardCase{"ClearIsAReset", [](RowList& l) { l.clearRows(); }, {u"reset"_s, u"was reset"_s}},
        HeardCase{"TextOfARow",
                  [](RowList& l) { l.setRowText(4, u"four"_s); },
                  {u"up to date"_s, u"texts 4-4"_s}},
        HeardCase{"CheckMarkOfARow",
                  [](RowList& l) { l.setChecked(2, false); },
                  {u"up to date"_s, u"checks 2-2"_s}},
        HeardCase{"CheckMarksOfSomeRowsAtOnce",
                  [](RowList& l) {
                      // The rows come unsorted, and 42 lies past the ten rows. One notice spans 3
                      // to 7, the lowest and highest of the valid rows.
                      const std::vector<qsizetype> rows{7, 3, 42, 5};
                      l.changeChecks(RowList::CheckChange::Invert, &rows);
                  },
                  {u"up to date"_s, u"checks 3-7"_s}},
        HeardCase{"CheckMarksOfEveryRow",
                  [](RowList& l) { l.changeChecks(RowList::CheckChange::Uncheck); },
                  {u"up to date"_s, u"checks 0-9"_s}},
        HeardCase{"Sort",
                  [](RowList& l) { l.sortByColumn(kFirstColumn, Qt::DescendingOrder); },
                  {u"up to date"_s, u"reorder"_s, u"reordered"_s}},
        HeardCase{"AppendOrderNeverLeft", [](RowList& l) { l.restoreAppendOrder(); }, {}},
        HeardCase{"ColumnAppended",
                  [](RowList& l) { l.appendColumn(u"Third"_s, 500); },
                  {u"insert column 2"_s, u"inserted column 2"_s, u"width 2 500"_s}},
        // Field columns of records go in before the source filename, many told as one.
        HeardCase{"FieldColumnsInsertedAtOnce",
                  [](RowList& l) {
                      // Starting record columns removes both existing columns, then puts the
                      // source filename column at 0 with its width.
                      l.beginRecordColumns(true, u"Source Filename"_s, 900);
                      // The three field columns go in at 0 to 2 in one insertion, which pushes the
                      // source column to 3, and each then gets its own width notice.
                      l.addFieldColumns({u"id"_s, u"name"_s, u"city"_s}, 400);
                  },
                  {u"up to date"_s, u"remove columns 0-1"_s, u"removed columns 0-1"_s,
                   u"insert column 0"_s, u"inserted column 0"_s, u"width 0 900"_s, u"up to date"_s,
                   u"insert columns 0-2"_s, u"inserted columns 0-2"_s, u"width 0 400"_s,
                   u"width 1 400"_s, u"width 2 400"_s}},
        HeardCase{"Caption",
                  [](RowList& l) { l.setColumnCaption(0, u"Looking at"_s); },
                  {u"caption 0"_s}},
        HeardCase{"Width", [](RowList& l) { l.setColumnWidth(1, 900); }, {u"width 1 900"_s}},
        HeardCase{"ColumnsCleared",
                  [](RowList& l) {
                      l.clearColumns();
                      // The second clear finds no columns and tells nothing.
                      l.clearColumns();
                  },
                  {u"up to date"_s, u"remove columns 0-1"_s, u"removed columns 0-1"_s}}),
    [](const ::testing::TestParamInfo<HeardCase>& info) { return std::string(info.param.name); });

// Views follow at most 64 separate removals, each told from the bottom up; more ranges are
// one reset.
TEST(RowListObserver, ManyRangesAreOneResetAndAFewAreRemovalsEach) {
    // With 1 to 64 ranges, each range gets its own pair of removal notices after "up to date",
    // bottom first. That gives 1 + 2·ranges lines, where the second line removes row 2·ranges−1
    // and the last removes row 1. From 65 ranges up, the change is one reset. With 500 ranges,
    // rows 1, 3, …, 999 go, so row 500 then holds "1000".
    for (const qsizetype ranges : {1, 64, 65, 500}) {
        SCOPED_TRACE(ranges);
        RowList list;
        AppendNumbered(list, 1200);
        RecordingObserver observer(list);
        list.removeRowsAt(EveryOther(1, ranges));
        ASSERT_EQ(list.size(), 1200 - ranges);
        EXPECT_EQ(list.text(0), u"0"_s);
        EXPECT_EQ(list.text(1), u"2"_s);
        EXPECT_EQ(list.text(ranges), QString::number(2 * ranges));
        if (ranges <= 64) {
            EXPECT_EQ(observer.heard.size(), 1 + 2 * ranges);
            EXPECT_EQ(observer.heard.value(1), u"remove %1-%1"_s.arg(2 * ranges - 1));
            EXPECT_EQ(observer.heard.last(), u"removed 1-1"_s);
        } else {
            EXPECT_EQ(observer.heard, (QStringList{u"up to date"_s, u"reset"_s, u"was reset"_s}));
        }
    }
}

// Appends are told once until an observer says it has taken them in, or is brought up to
// date by another change or a reset; several observers each hear, one removed hears no more.
TEST(RowListObserver, AppendsAreToldOncePerBatch) {
    RowList list;
    RecordingObserver first(list);
    // A thousand appends with no notice between them are one batch, heard once.
    AppendNumbered(list, 1000);
    EXPECT_EQ(first.heard, QStringList{u"appended"_s});

    // announceNextAppend ends the batch, so the next append is told again.
    list.announceNextAppend();
    AppendNumbered(list, 2);
    EXPECT_EQ(first.heard, (QStringList{u"appended"_s, u"appended"_s}));

    first.heard.clear();
    // A check change brings the observer up to date, which also ends the batch.
    list.setChecked(0, false);
    AppendNumbered(list, 2);
    EXPECT_EQ(first.heard, (QStringList{u"up to date"_s, u"checks 0-0"_s, u"appended"_s}));

    first.heard.clear();
    // A reset ends the batch as well, so the appends after it are told.
    list.clearRows();
    AppendNumbered(list, 2);
    EXPECT_EQ(first.heard, (QStringList{u"reset"_s, u"was reset"_s, u"appended"_s}));

    first.heard.clear();
    // Both observers hear the new batch. After removal, the second one misses the check change
    // that the first still hears.
    RecordingObserver second(list);
    AppendNumbered(list, 2);
    list.removeObserver(&second);
    list.setChecked(0, true);
    EXPECT_EQ(first.heard, (QStringList{u"appended"_s, u"up to date"_s, u"checks 0-0"_s}));
    EXPECT_EQ(second.heard, QStringList{u"appended"_s});

    // Unobserved, appends tell no one; an observer added later hears the next one.
    first.heard.clear();
    list.removeObserver(&first);
    AppendNumbered(list, 2);
    list.addObserver(&first);
    AppendNumbered(list, 2);
    EXPECT_EQ(first.heard, QStringList{u"appended"_s});
    // The unheard append still took place: four appends of two rows since the clear make 8.
    EXPECT_EQ(list.size(), 8);
}

// The change count moves exactly when an export would read another table: other rows, texts,
// order, columns or captions; check marks and column widths are read as they are.
struct CountCase {
    const char* name;
    std::function<void(RowList&)> change;
    bool moves;
    // prepare runs before the count is read, so a case can start from an emptied, sorted or
    // column-less list.
    std::function<void(RowList&)> prepare = nullptr;
};

TEST(RowList, ChangeCountMovesWithWhatTheTableReads) {
    const auto sort = [](RowList& l) { l.sortByColumn(kFirstColumn, Qt::DescendingOrder); };
    // Clearing rows moves the count even on an empty list, but clearing columns that are already
    // gone does not. Restoring append order moves it only after a sort. Refused duplicates, check
    // marks, widths and member extensions never move it.
    const CountCase cases[] = {
        {"append", [](RowList& l) { l.appendRow(u"new"_s); }, true},
        {"append two columns", [](RowList& l) { l.appendRow(u"p"_s, u"new"_s); }, true},
        {"append result", [](RowList& l) { l.appendResult(u"new"_s, nullptr, true); }, true},
        {"append UTF-8 result", [](RowList& l) { l.appendResultUtf8("new", nullptr, true); }, true},
        {"duplicate refused", [](RowList& l) { l.appendResult(u"1"_s, nullptr, true); }, false},
        {"UTF-8 duplicate refused", [](RowList& l) { l.appendResultUtf8("1", nullptr, true); },
         false},
        {"row text", [](RowList& l) { l.setRowText(0, u"other"_s); }, true},
        {"remove a row", [](RowList& l) { l.removeRowAt(9); }, true},
        {"remove many ranges", [](RowList& l) { l.removeRowsAt(EveryOther(0, 100)); }, true},
        {"remove nothing", [](RowList& l) { l.removeRowsAt({}); }, false},
        {"clear", [](RowList& l) { l.clearRows(); }, true},
        {"clear when empty", [](RowList& l) { l.clearRows(); }, true,
         [](RowList& l) { l.clearRows(); }},
        {"sort", sort, true},
        {"restore the append order", [](RowList& l) { l.restoreAppendOrder(); }, true, sort},
        {"append order never left", [](RowList& l) { l.restoreAppendOrder(); }, false},
        {"column appended", [](RowList& l) { l.appendColumn(u"Third"_s, 100); }, true},
        {"caption", [](RowList& l) { l.setColumnCaption(1, u"Looking at"_s); }, true},
        {"columns cleared", [](RowList& l) { l.clearColumns(); }, true},
        {"no columns to clear", [](RowList& l) { l.clearColumns(); }, false,
         [](RowList& l) { l.clearColumns(); }},
        {"check mark", [](RowList& l) { l.setChecked(3, false); }, false},
        {"every check mark", [](RowList& l) { l.changeChecks(RowList::CheckChange::Invert); },
         false},
        {"column width", [](RowList& l) { l.setColumnWidth(0, 1); }, false},
        {"member extension", [](RowList& l) { l.setMemberExtension(u"1"_s, u"csv"_s); }, false},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        RowList list;
        list.appendColumn(u"Source"_s, 1000);
        list.appendColumn(u"Results"_s, 2000);
        // Each case starts from a fresh list with two columns and rows "0" to "199", so "1" is
        // already present and is refused as a duplicate, and EveryOther(0, 100) removes rows 0, 2,
        // …, 198.
        AppendNumbered(list, 200);
        if (c.prepare) {
            c.prepare(list);
        }
        const quint64 before = list.changeCount();
        c.change(list);
        EXPECT_EQ(list.changeCount() != before, c.moves);
    }
}

}  // namespace
}  // namespace tallowin
