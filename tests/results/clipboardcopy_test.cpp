/*
 * Tests for copying a result list to the clipboard as text. Fill builds a list of one or two
 * columns with checked and unchecked rows, and TableClipboardText and ClipboardTextOfRows must
 * then give tab-separated lines ending in CR LF. The expected texts show the padding rules: every
 * column but the last is padded to its widest cell, and a one-column list loses trailing spaces.
 * CountingYield counts the yields the copy makes, and its onYield hook runs other work in the
 * middle of a copy. FakeClipboard fails a set number of calls, and this drives the tests of the
 * retry limit and of the message CopyTableToClipboard returns.
 */
#include "results/clipboardcopy.h"

#include <gtest/gtest.h>

#include "support/fakes.h"
#include "support/resulttable.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::CountingYield;
using testing::FakeClipboard;
using testing::FakePlatform;

// Rows written as {u"ab"_s} are checked and have no sub-item, because of the defaults. The
// sub-item is read only when the list has two columns.
struct CopyRow {
    CopyRow(QString text, QString subItem = {}, bool checked = true)
        : text(std::move(text)), subItem(std::move(subItem)), checked(checked) {}
    QString text;
    QString subItem;
    bool checked;
};

// A list of one column, or of two when any row has a sub-item.
void Fill(RowList& list, const std::vector<CopyRow>& rows, int columns) {
    // A one-column list is captioned "Results". A two-column list is captioned "Source Filename"
    // and then "Extraction Results".
    list.appendColumn(columns == 1 ? u"Results"_s : u"Source Filename"_s, 3000);
    if (columns == 2) {
        list.appendColumn(u"Extraction Results"_s, 4400);
    }
    for (const CopyRow& row : rows) {
        if (columns == 2) {
            list.appendRow(row.text, row.subItem);
        } else {
            list.appendRow(row.text);
        }
        // Setting the check on size() - 1 marks the row that was just appended.
        list.setChecked(list.size() - 1, row.checked);
    }
}

// The name becomes the test's suffix through the lambda at the end of INSTANTIATE_TEST_SUITE_P.
// The text is the exact clipboard text expected.
struct TextCase {
    const char* name;
    int columns;
    std::vector<CopyRow> rows;
    QString text;
};

class ClipboardText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ClipboardText, IsTheCheckedRowsAligned) {
    RowList list;
    Fill(list, GetParam().rows, GetParam().columns);
    CountingYield events;
    EXPECT_EQ(TableClipboardText(list, events), GetParam().text);
}

// Widths come from every row, checked or not. "f1.csv" (6 units) gets 8 spaces to match the
// unchecked "muchlonger.csv" (14 units). "😀" counts as two UTF-16 units, so "é" gets one space to
// reach 2. Only trailing spaces are trimmed: "a\t " keeps its tab. No checked rows gives an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    Examples, ClipboardText,
    ::testing::Values(TextCase{"OneColumnTrailingSpacesLost",
                               1,
                               {{u"ab"_s}, {u"abcd"_s}, {u"a b  "_s}},
                               u"ab\r\nabcd\r\na b\r\n"_s},
                      TextCase{"TwoColumnsPaddedBeforeTheTab",
                               2,
                               {{u"f1.csv"_s, u"x"_s}, {u"long.csv"_s, u"yy"_s}},
                               u"f1.csv  \tx\r\nlong.csv\tyy\r\n"_s},
                      TextCase{"UncheckedRowCountsForWidthsOnly",
                               2,
                               {{u"f1.csv"_s, u"x"_s}, {u"muchlonger.csv"_s, u"zzzzzz"_s, false}},
                               u"f1.csv        \tx\r\n"_s},
                      TextCase{"EmptyFirstCellPadded",
                               2,
                               {{QString(), u"x"_s}, {u"abc"_s, u"y"_s}},
                               u"   \tx\r\nabc\ty\r\n"_s},
                      TextCase{"EmptyLastCellKeepsTheTab",
                               2,
                               {{u"a"_s, QString()}, {u"abc"_s, u"y"_s}},
                               u"a  \t\r\nabc\ty\r\n"_s},
                      TextCase{"EmptyOneColumnRowIsAnEmptyLine",
                               1,
                               {{u"a"_s}, {QString()}, {u"  "_s}},
                               u"a\r\n\r\n\r\n"_s},
                      TextCase{"WidthCountsUtf16Units",
                               2,
                               {{u"😀"_s, u"x"_s}, {u"ab"_s, u"y"_s}, {u"é"_s, u"z"_s}},
                               u"😀\tx\r\nab\ty\r\né \tz\r\n"_s},
                      TextCase{"TabsAndLineEndsStopTheTrimming",
                               1,
                               {{u"a\t "_s}, {u"b \t"_s}},
                               u"a\t\r\nb \t\r\n"_s},
                      TextCase{"NoCheckedRows", 1, {{u"a"_s, {}, false}}, QString()},
                      TextCase{"NoRows", 2, {}, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// One yield per cell while measuring, then one per row and one per cell of a copied row.
TEST(ClipboardTextYields, OncePerCellAndRow) {
    RowList list;
    Fill(list, {{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s, false}, {u"e"_s, u"f"_s}}, 2);
    CountingYield events;
    TableClipboardText(list, events);
    // The count is 6 for measuring 3 rows of 2 cells, plus 3 for the rows, plus 4 for the cells of
    // the two checked rows. That makes 13.
    EXPECT_EQ(events.count, 6 + 3 + 4);
}

// Other commands run during the copy's yields; rows they remove are simply not copied.
TEST(ClipboardTextYields, SurvivesRowsRemovedDuringTheCopy) {
    // The test clears the list at each of the 13 yields in turn. The result must be made of whole
    // rows. The full three-row text is not allowed, so even a clear at the last yield drops the
    // third row.
    for (int at = 1; at <= 13; ++at) {
        RowList list;
        Fill(list, {{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}, {u"e"_s, u"f"_s}}, 2);
        CountingYield events;
        // The hook gets the running yield count, so it fires exactly once per run.
        events.onYield = [&](int count) {
            if (count == at) {
                list.clearRows();
            }
        };
        const QString text = TableClipboardText(list, events);
        const QStringList whole = {QString(), u"a\tb\r\n"_s, u"a\tb\r\nc\td\r\n"_s};
        EXPECT_TRUE(whole.contains(text)) << "cleared at yield " << at;
    }
}

// With records each field is a column of its own, the source filename last; a copy gives the
// fields' texts, not their CSV form.
TEST(ClipboardRecords, GiveOneTabSeparatedColumnPerField) {
    // The texts show two ways of measuring. TableClipboardText measures widths over every row, so
    // "1" is padded to the unchecked "22". ClipboardTextOfRows measures only rows 0 and 2, so "1"
    // stays bare while "say \"hi\"" still gets 3 spaces to match "Smith, John". The last column is
    // never padded. A missing field leaves an empty cell after its tab.
    struct RecordsCase {
        const char* name;
        bool withSource;
        std::vector<testing::RecordRow> rows;
        QString all;       // the checked rows
        QString selected;  // rows 0 and 2
    };
    const RecordsCase cases[] = {
        {"with the source filename",
         true,
         {{{u"1"_s, u"Smith, John"_s}, u"/d/a.csv"_s},
          {{u"22"_s}, u"/d/bb.csv"_s, false},
          {{u"3"_s, u"say \"hi\""_s}, u"/d/c.csv"_s}},
         u"1 \tSmith, John\t/d/a.csv\r\n3 \tsay \"hi\"   \t/d/c.csv\r\n"_s,
         u"1\tSmith, John\t/d/a.csv\r\n3\tsay \"hi\"   \t/d/c.csv\r\n"_s},
        {"without it, a short record's missing fields empty",
         false,
         {{{u"a"_s, u"two\nlines"_s}}, {{u"bbb"_s}}, {{u"c"_s, u"\u00E9"_s}}},
         u"a  \ttwo\nlines\r\nbbb\t\r\nc  \t\u00E9\r\n"_s,
         u"a\ttwo\nlines\r\nc\t\u00E9\r\n"_s},
    };
    for (const RecordsCase& c : cases) {
        SCOPED_TRACE(c.name);
        RowList list;
        testing::FillRecords(list, {u"id"_s, u"name"_s}, c.withSource, c.rows);
        CountingYield events;
        EXPECT_EQ(TableClipboardText(list, events), c.all);
        EXPECT_EQ(ClipboardTextOfRows(list, {0, 2}), c.selected);
    }
}

// failures is how many calls fail before one succeeds. attempts is the number of calls expected.
struct RetryCase {
    int failures;
    bool succeeds;
    int attempts;
};

class ClipboardRetry : public ::testing::TestWithParam<RetryCase> {};

// The same failure count is given to a fresh clipboard for clearing and to another for setting.
// Both must stop at the same limit.
TEST_P(ClipboardRetry, TriesAtMostAThousandTimes) {
    FakeClipboard clearing;
    clearing.text = u"before"_s;
    clearing.failuresLeft = GetParam().failures;
    EXPECT_EQ(ClipboardClearWithRetry(clearing), GetParam().succeeds);
    EXPECT_EQ(clearing.clearAttempts, GetParam().attempts);
    EXPECT_EQ(clearing.text.isEmpty(), GetParam().succeeds);

    FakeClipboard setting;
    setting.failuresLeft = GetParam().failures;
    EXPECT_EQ(ClipboardSetTextWithRetry(setting, u"new"_s), GetParam().succeeds);
    EXPECT_EQ(setting.setAttempts, GetParam().attempts);
    EXPECT_EQ(setting.text, GetParam().succeeds ? u"new"_s : QString());
}

// With 999 failures the 1000th call succeeds. With 1000 or more failures every allowed call fails,
// and there are never more than 1000 calls.
INSTANTIATE_TEST_SUITE_P(Attempts, ClipboardRetry,
                         ::testing::Values(RetryCase{0, true, 1}, RetryCase{1, true, 2},
                                           RetryCase{999, true, 1000}, RetryCase{1000, false, 1000},
                                           RetryCase{5000, false, 1000}));

// With no rows the clipboard is not touched at all, not even cleared.
TEST(CopyTableToClipboard, LeavesTheClipboardAloneForAnEmptyList) {
    FakePlatform fake;
    fake.clipboard.text = u"before"_s;
    RowList list;
    Fill(list, {}, 1);
    const ClipboardCopy copy = CopyTableToClipboard(list, fake.platform);
    EXPECT_FALSE(copy.copied);
    EXPECT_EQ(copy.message(), u"There are no results to copy."_s);
    EXPECT_EQ(fake.clipboard.text, u"before"_s);
    EXPECT_EQ(fake.clipboard.clearAttempts + fake.clipboard.setAttempts, 0);
}

TEST(CopyTableToClipboard, SaysWhyWhenTheClipboardStaysLocked) {
    FakePlatform fake;
    fake.clipboard.text = u"before"_s;
    // One count covers both phases: 1000 clears and then 1000 sets.
    fake.clipboard.failuresLeft = 2000;  // every attempt to clear and to set fails
    RowList list;
    Fill(list, {{u"a"_s}}, 1);
    const ClipboardCopy copy = CopyTableToClipboard(list, fake.platform);
    EXPECT_FALSE(copy.copied);
    EXPECT_EQ(fake.clipboard.clearAttempts, 1000);
    EXPECT_EQ(fake.clipboard.setAttempts, 1000);
    EXPECT_EQ(fake.clipboard.text, u"before"_s);
    EXPECT_EQ(copy.message(),
              u"The results could not be copied to the clipboard.\r\r"_s + copy.failureReason);
    // The message is the fixed sentence, two CRs, and then the reason. The reason names the
    // attempt limit.
    EXPECT_TRUE(copy.failureReason.contains(u"1000 attempts"_s));
}

// A clipboard that cannot be emptied but takes the text has the results all the same.
TEST(CopyTableToClipboard, CopiesWhenOnlyClearingFails) {
    FakePlatform fake;
    // The count of 1000 is used up by the clear attempts, so the first set attempt succeeds.
    fake.clipboard.failuresLeft = 1000;
    RowList list;
    Fill(list, {{u"a"_s}}, 1);
    const ClipboardCopy copy = CopyTableToClipboard(list, fake.platform);
    EXPECT_TRUE(copy.copied);
    EXPECT_EQ(fake.clipboard.text, u"a\r\n"_s);
    EXPECT_EQ(copy.message(),
              u"Results have been copied to the clipboard.\r\rClick a text area where you "
              u"normally type and press Ctrl+V to paste the clipboard."_s);
}

}  // namespace
}  // namespace tallowin
