#include "core/rowfilters.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>

#include "support/resulttable.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::RowForm;
using testing::RowTexts;
using Filter = void (*)(ListViewModel&, QStringView, const FilterProgress&);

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

void Fill(ListViewModel& list, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        if (row.hasSubItem) {
            list.appendRow(row.text, row.subItem);
        } else {
            list.appendRow(row.text);
        }
    }
}

// Each remaining row as "text" or "text|subItem".
QStringList Remaining(const ListViewModel& list) {
    return RowTexts(list, RowForm::TextAndSubItem);
}

struct FilterCase {
    const char* name;
    Filter filter;
    std::vector<Row> rows;
    QString filterText;
    QStringList remaining;
};

class RowFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(RowFilterTest, LeavesTheExpectedRowsInOrder) {
    const FilterCase& c = GetParam();
    ListViewModel list;
    Fill(list, c.rows);
    c.filter(list, c.filterText, {});
    EXPECT_EQ(Remaining(list), c.remaining);
}

const std::vector<Row> kAbcRows = {One(u"xABCx"_s), One(u"abd"_s), One(u"ABC"_s)};
const std::vector<Row> kFiveRows = {One(u"keep one"_s), One(u"drop a"_s), One(u"DROP b"_s),
                                    One(u"xdropx"_s), One(u"keep five"_s)};
const std::vector<Row> kWithEmptyCell = {One(u"abc"_s), One(QString()), One(u"xyz"_s)};
const std::vector<Row> kTwoColumns = {Two(u"/data/apple.csv"_s, u"pear,4"_s),
                                      Two(u"/data/fruit.csv"_s, u"Green APPLE,12"_s),
                                      Two(u"/data/apple.csv"_s, QString())};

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

// Removing every other row of many is one reset of the model, not one removal per row, and
// the duplicate indexes answer for the rows that are left.
TEST(RowFilterRemoval, ManyScatteredRowsAreOneModelOperation) {
    ListViewModel list;
    for (int i = 0; i < 2000; ++i) {
        list.appendRow((i % 2 == 0 ? u"even "_s : u"odd "_s) + QString::number(i));
    }
    list.publishPendingRows();
    ASSERT_TRUE(list.containsText(u"odd 1"_s));
    ASSERT_TRUE(list.containsResultText(u"odd 3"_s));
    QSignalSpy resets(&list, &ListViewModel::modelReset);
    QSignalSpy removals(&list, &ListViewModel::rowsRemoved);

    RemoveRowsContaining(list, u"ODD"_s);

    EXPECT_EQ(resets.count() + removals.count(), 1);
    ASSERT_EQ(list.size(), 1000);
    EXPECT_EQ(list.publishedSize(), 1000);
    for (qsizetype i = 0; i < list.size(); ++i) {
        ASSERT_EQ(list.text(i), u"even "_s + QString::number(2 * i));
    }
    EXPECT_FALSE(list.containsText(u"odd 1"_s));
    EXPECT_FALSE(list.containsResultText(u"odd 3"_s));
    EXPECT_TRUE(list.containsText(u"even 1998"_s));
}

// A few ranges are removed from the bottom up, each one removal the views can follow.
TEST(RowFilterRemoval, ContiguousRangesAreRemovedFromTheBottom) {
    ListViewModel list;
    for (const QString& text : {u"a"_s, u"x1"_s, u"x2"_s, u"b"_s, u"x3"_s, u"c"_s}) {
        list.appendRow(text);
    }
    list.publishPendingRows();
    QSignalSpy removals(&list, &ListViewModel::rowsRemoved);

    RemoveRowsContaining(list, u"x"_s);

    ASSERT_EQ(removals.count(), 2);
    EXPECT_EQ(removals.at(0).at(1).toInt(), 4);  // the range nearest the bottom goes first
    EXPECT_EQ(removals.at(1).at(1).toInt(), 1);
    EXPECT_EQ(removals.at(1).at(2).toInt(), 2);
    EXPECT_EQ(Remaining(list), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(list.publishedSize(), 3);
}

}  // namespace
}  // namespace tallowin
