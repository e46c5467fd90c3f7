/*
 * Drives the row filters over a RowList. Each case fills a fresh list, runs one filter with its
 * text and SearchOptions, and compares the rows left, in order, with the expected texts.
 * RemoveRowsContaining and RemoveRowsNotContaining test a row's first-column text, and the
 * InSecondColumn variants test the sub-item. The field filters test one field of a comma-separated
 * record when the list has record columns, and the whole result otherwise. Every filter returns
 * how many rows it could not decide: the table cases all expect zero, and the last test shows an
 * undecided row being kept and counted.
 */
#include "core/rowfilters.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "support/resulttable.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::RowForm;
using testing::RowTexts;
using Filter = qsizetype (*)(RowList&, QStringView, const SearchOptions&, const FilterProgress&);

// A row to append: text alone, or a path plus a sub-item when hasSubItem is set. An empty subItem
// with hasSubItem true still makes a two-column row.
struct Row {
    QString text;
    QString subItem;
    bool hasSubItem = false;
};

Row One(const QString& text) {
    return {text, {}, false};
}
Row Two(const QString& path, const QString& result) {
    return {path, result, true};
}

// Picks the one- or two-argument appendRow by hasSubItem, so a Two row with an empty result still
// gets its second cell.
void Fill(RowList& list, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        if (row.hasSubItem) {
            list.appendRow(row.text, row.subItem);
        } else {
            list.appendRow(row.text);
        }
    }
}

// Each remaining row as "text" or "text|subItem".
QStringList Remaining(const RowList& list) {
    return RowTexts(list, RowForm::TextAndSubItem);
}

// options defaults to all flags off. Going by the cases, the three flags are match case, whole
// word and regular expression, in that order.
struct FilterCase {
    const char* name;
    Filter filter;
    std::vector<Row> rows;
    QString filterText;
    QStringList remaining;
    SearchOptions options{};
};

class RowFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(RowFilterTest, LeavesTheExpectedRowsInOrder) {
    const FilterCase& c = GetParam();
    RowList list;
    Fill(list, c.rows);
    // The return value counts the undecided rows. None of these inputs is hard enough to leave
    // one.
    EXPECT_EQ(c.filter(list, c.filterText, c.options, {}), 0);
    EXPECT_EQ(Remaining(list), c.remaining);
}

// With case ignored, "abc" occurs in "xABCx" and "ABC". The regex "^a.c$" matches only "ABC",
// because it is anchored at both ends and "abd" ends in 'd'.
const std::vector<Row> kAbcRows = {One(u"xABCx"_s), One(u"abd"_s), One(u"ABC"_s)};
// Three neighbouring rows contain "drop" in different cases, so a filter must remove or keep a
// whole run of adjacent rows, not just single ones.
const std::vector<Row> kFiveRows = {One(u"keep one"_s), One(u"drop a"_s), One(u"DROP b"_s),
                                    One(u"xdropx"_s), One(u"keep five"_s)};
// QString() is a null string. The cases show the filters treat it as an empty cell.
const std::vector<Row> kWithEmptyCell = {One(u"abc"_s), One(QString()), One(u"xyz"_s)};
// "apple" occurs in the paths of the first and third rows but only in the result of the second,
// which shows whether a filter reads the path or the sub-item. The third row's result is empty.
const std::vector<Row> kTwoColumns = {Two(u"/data/apple.csv"_s, u"pear,4"_s),
                                      Two(u"/data/fruit.csv"_s, u"Green APPLE,12"_s),
                                      Two(u"/data/apple.csv"_s, QString())};

// An empty filter text counts as found in every non-empty cell but not in an empty one. So
// Containing leaves only the empty row, and NotContaining leaves the other two. The filter text is
// used as typed, trailing blank included, so "apple " keeps "apple". A row without a sub-item
// reads as empty in the second column. With whole word, "err" removes "ERR here" and "Berry ERR"
// but keeps "error", "ERRs" and "x_err".
INSTANTIATE_TEST_SUITE_P(
    Part, RowFilterTest,
    ::testing::Values(
        FilterCase{"EmptyListContaining", &RemoveRowsContaining, {}, u"a"_s, {}},
        FilterCase{"EmptyListNotContaining", &RemoveRowsNotContaining, {}, u"a"_s, {}},
        FilterCase{
            "EmptyListSecondContaining", &RemoveRowsContainingInSecondColumn, {}, u"a"_s, {}},
        FilterCase{
            "EmptyListSecondNotContaining", &RemoveRowsNotContainingInSecondColumn, {}, u"a"_s, {}},
        FilterCase{"ContainingIgnoresCase", &RemoveRowsContaining, kAbcRows, u"abc"_s, {u"abd"_s}},
        // The search options compare the filter's text as the line commands compare theirs.
        FilterCase{"MatchCaseKeepsOtherCases",
                   &RemoveRowsContaining,
                   kAbcRows,
                   u"abc"_s,
                   {u"xABCx"_s, u"abd"_s, u"ABC"_s},
                   {true, false, false}},
        FilterCase{"WholeWordOnly",
                   &RemoveRowsContaining,
                   {One(u"ERR here"_s), One(u"error"_s), One(u"Berry ERR"_s), One(u"ERRs"_s),
                    One(u"x_err"_s)},
                   u"err"_s,
                   {u"error"_s, u"ERRs"_s, u"x_err"_s},
                   {false, true, false}},
        FilterCase{"RegexCaseIgnored",
                   &RemoveRowsContaining,
                   kAbcRows,
                   u"^a.c$"_s,
                   {u"xABCx"_s, u"abd"_s},
                   {false, false, true}},
        FilterCase{"RegexNotContainingSecondColumn",
                   &RemoveRowsNotContainingInSecondColumn,
                   kTwoColumns,
                   u"\\d{2}$"_s,
                   {u"/data/fruit.csv|Green APPLE,12"_s},
                   {false, false, true}},
        FilterCase{"RegexMatchesAnEmptyCell",
                   &RemoveRowsContaining,
                   kWithEmptyCell,
                   u"^$"_s,
                   {u"abc"_s, u"xyz"_s},
                   {false, false, true}},
        FilterCase{"NotContainingIgnoresCase",
                   &RemoveRowsNotContaining,
                   kAbcRows,
                   u"abc"_s,
                   {u"xABCx"_s, u"ABC"_s}},
        FilterCase{"UpperCaseFilterText",
                   &RemoveRowsContaining,
                   kAbcRows,
                   u"ABD"_s,
                   {u"xABCx"_s, u"ABC"_s}},
        FilterCase{"AdjacentRowsAllGo",
                   &RemoveRowsContaining,
                   kFiveRows,
                   u"drop"_s,
                   {u"keep one"_s, u"keep five"_s}},
        FilterCase{"AdjacentRowsAllStay",
                   &RemoveRowsNotContaining,
                   kFiveRows,
                   u"drop"_s,
                   {u"drop a"_s, u"DROP b"_s, u"xdropx"_s}},
        FilterCase{"EmptyCellKeptByContaining",
                   &RemoveRowsContaining,
                   kWithEmptyCell,
                   u"b"_s,
                   {QString(), u"xyz"_s}},
        FilterCase{"EmptyCellRemovedByNotContaining",
                   &RemoveRowsNotContaining,
                   kWithEmptyCell,
                   u"b"_s,
                   {u"abc"_s}},
        FilterCase{"EmptyFilterContainingRemovesNonEmpty",
                   &RemoveRowsContaining,
                   kWithEmptyCell,
                   QString(),
                   {QString()}},
        FilterCase{"EmptyFilterNotContainingRemovesEmpty",
                   &RemoveRowsNotContaining,
                   kWithEmptyCell,
                   QString(),
                   {u"abc"_s, u"xyz"_s}},
        FilterCase{"NonAsciiCaseFolds",
                   &RemoveRowsContaining,
                   {One(u"ÄPFEL,3"_s), One(u"Birne,4"_s), One(u"Ωmega"_s)},
                   u"äpfel"_s,
                   {u"Birne,4"_s, u"Ωmega"_s}},
        FilterCase{"FilterTextWithTrailingBlank",
                   &RemoveRowsContaining,
                   {One(u"apple"_s), One(u"apple pie"_s)},
                   u"apple "_s,
                   {u"apple"_s}},
        FilterCase{"SecondColumnIgnoresSourcePath",
                   &RemoveRowsContainingInSecondColumn,
                   kTwoColumns,
                   u"apple"_s,
                   {u"/data/apple.csv|pear,4"_s, u"/data/apple.csv|"_s}},
        FilterCase{"SecondColumnNotContaining",
                   &RemoveRowsNotContainingInSecondColumn,
                   kTwoColumns,
                   u"apple"_s,
                   {u"/data/fruit.csv|Green APPLE,12"_s}},
        FilterCase{"FirstColumnOfTwoTestsThePath",
                   &RemoveRowsContaining,
                   kTwoColumns,
                   u"APPLE"_s,
                   {u"/data/fruit.csv|Green APPLE,12"_s}},
        FilterCase{"SecondColumnMissingCountsAsEmpty",
                   &RemoveRowsNotContainingInSecondColumn,
                   {One(u"no sub-item"_s), Two(u"p"_s, u"x"_s)},
                   u"x"_s,
                   {u"p|x"_s}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

using FieldFilter = qsizetype (*)(RowList&, int, QStringView, const SearchOptions&,
                                  const FilterProgress&);

// One case for the field filters. records sets up the id, name and country columns before any rows
// are added. withSource adds a source filename column and appends each record as a sub-item after
// a path. fieldColumn picks the column whose field is tested.
struct FieldFilterCase {
    const char* name;
    FieldFilter filter;
    bool records;  // the rows hold records under id, name and country
    bool withSource;
    int fieldColumn;
    QString filterText;
    QStringList remaining;  // the records left, as written
    SearchOptions options{};
};

class FieldFilterTest : public ::testing::TestWithParam<FieldFilterCase> {};

// The third record has a quoted name that holds a comma, so its name field must be all of "O'Neil,
// Jr" and its country must be IE. The fourth record has only an id, so its name and country fields
// are empty.
const QStringList kPeople = {u"1,Ann,NO"_s, u"2,Bob,SE"_s, u"3,\"O'Neil, Jr\",IE"_s, u"4"_s};

// Only the field of the column given is tested; any other column tests the whole record, as
// the filters of the two layouts do.
TEST_P(FieldFilterTest, TestsOnlyThatField) {
    const FieldFilterCase& c = GetParam();
    RowList list;
    if (c.records) {
        list.beginRecordColumns(c.withSource, u"Source Filename"_s, 1000);
        // The field columns are added after beginRecordColumns. With a source column, the observer
        // tests show they go in ahead of it, so the source column ends up at 3.
        for (const QString& name : {u"id"_s, u"name"_s, u"country"_s}) {
            list.addFieldColumn(name, 1000);
        }
    }
    for (const QString& record : kPeople) {
        if (c.withSource) {
            list.appendRow(u"/data/bob.csv"_s, record);
        } else {
            list.appendRow(record);
        }
    }
    EXPECT_EQ(c.filter(list, c.fieldColumn, c.filterText, c.options, {}), 0);
    // ResultText gives each remaining row's record, which is the sub-item when a path was
    // appended, so the expected lists never contain the path.
    EXPECT_EQ(RowTexts(list, RowForm::ResultText), c.remaining);
}

// Columns 0 to 2 are id, name and country. Column 3, the source path, and column -1 both test the
// whole record. For example, "o" in column 3 matches NO, Bob and O'Neil, which leaves only "4".
// Without record columns, column 1 tests the whole result text. With the regex "^$", the empty
// country of "4" matches, so only that row goes.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldFilterTest,
    ::testing::Values(
        FieldFilterCase{"ContainingInName", &RemoveRowsContainingInField, true, false, 1, u"o"_s,
                        QStringList{u"1,Ann,NO"_s, u"4"_s}},
        FieldFilterCase{"NotContainingInCountry", &RemoveRowsNotContainingInField, true, false, 2,
                        u"e"_s, QStringList{u"2,Bob,SE"_s, u"3,\"O'Neil, Jr\",IE"_s}},
        FieldFilterCase{"MatchCaseInName", &RemoveRowsContainingInField, true, false, 1, u"O"_s,
                        QStringList{u"1,Ann,NO"_s, u"2,Bob,SE"_s, u"4"_s},
                        SearchOptions{true, false, false}},
        // The fourth record has no country: its field is empty.
        FieldFilterCase{"AShortRecordsFieldIsEmpty", &RemoveRowsContainingInField, true, false, 2,
                        u"^$"_s,
                        QStringList{u"1,Ann,NO"_s, u"2,Bob,SE"_s, u"3,\"O'Neil, Jr\",IE"_s},
                        SearchOptions{false, false, true}},
        FieldFilterCase{"TheSourcePathIsNotTested", &RemoveRowsContainingInField, true, true, 1,
                        u"bob"_s, QStringList{u"1,Ann,NO"_s, u"3,\"O'Neil, Jr\",IE"_s, u"4"_s}},
        FieldFilterCase{"TheSourceColumnTestsTheRecord", &RemoveRowsContainingInField, true, true,
                        3, u"o"_s, QStringList{u"4"_s}},
        FieldFilterCase{"NoColumnTestsTheRecord", &RemoveRowsNotContainingInField, true, false, -1,
                        u"n"_s, QStringList{u"1,Ann,NO"_s, u"3,\"O'Neil, Jr\",IE"_s}},
        FieldFilterCase{"NoRecordsTestsTheResult", &RemoveRowsContainingInField, false, true, 1,
                        u"o"_s, QStringList{u"4"_s}}),
    [](const ::testing::TestParamInfo<FieldFilterCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
// A row the expression cannot decide with bounded work stays, and is counted.
TEST(RowFilters, ARowTooHardForTheExpressionIsKept) {
    RowList list;
    list.appendRow(QString(40, u'a') + u'b');
    list.appendRow(u"aab"_s);
    // The regex option is on. "aab" fails quickly and is removed for not matching. The
    // forty-one-character row exceeds the work limit, so it stays and is the one row counted.
    const qsizetype undecided =
        RemoveRowsNotContaining(list, u"^(a+)+$"_s, {false, false, true}, {});
    EXPECT_EQ(undecided, 1);
    EXPECT_EQ(Remaining(list), QStringList{QString(40, u'a') + u'b'});
}

}  // namespace tallowin
