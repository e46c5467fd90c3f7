/*
 * Tests for ListViewModel, whose appended rows are held as pending and reach views in one
 * rowsInserted batch only when the event loop runs or publishPendingRows is called. Tests that
 * watch removal signals therefore publish first, so the spies see only the removal. The text
 * lookups must stay in step with appends, removals and clears. Other tests cover two-column rows
 * whose second cell is the result, results given as UTF-8, check marks and column captions.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "core/listviewmodel.h"
#include "support/qtprinters.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

TEST(ListViewModel, DuplicateIndexAnswersLikeAScanThroughAppendsRemovalsAndClears) {
    ListViewModel model;
    model.appendRow(u"x"_s);
    model.appendRow(u"y"_s);
    EXPECT_TRUE(model.containsText(u"x"_s));
    model.appendRow(u"x"_s);
    // Removing row 0 leaves y then x, so the removal of row 1 below drops the last x.
    model.removeRowAt(0);
    EXPECT_TRUE(model.containsText(u"x"_s)) << "one x is left";
    model.removeRowAt(1);
    EXPECT_FALSE(model.containsText(u"x"_s));
    // The lookup is exact: a different case ("X") or a trailing space ("y ") does not match.
    EXPECT_FALSE(model.containsText(u"X"_s));
    model.clearRows();
    EXPECT_FALSE(model.containsText(u"y"_s));
    model.appendRow(u"y"_s);
    EXPECT_TRUE(model.containsText(u"y"_s));
    EXPECT_FALSE(model.containsText(u"y "_s));
}

// With two values the first fills the path column and the second the result, so containsResultText
// sees only the second while containsText still matches the first.
TEST(ListViewModel, ResultTextIsTheSubItemInTheTwoColumnLayout) {
    ListViewModel model;
    model.appendRow(u"/data/a.csv"_s, u"x"_s);
    EXPECT_TRUE(model.containsResultText(u"x"_s));
    EXPECT_FALSE(model.containsResultText(u"/data/a.csv"_s));
    EXPECT_TRUE(model.containsText(u"/data/a.csv"_s));
    model.appendRow(u"/data/b.csv"_s, u"z"_s);
    EXPECT_TRUE(model.containsResultText(u"z"_s));
    EXPECT_FALSE(model.containsResultText(u"/data/b.csv"_s));
}

TEST(ListViewModel, RemovingManyRowsIsOneModelOperation) {
    ListViewModel model;
    for (int i = 0; i < 1000; ++i) {
        model.appendRow(QString::number(i));
    }
    model.publishPendingRows();
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    std::vector<qsizetype> odd;
    for (int i = 1; i < 1000; i += 2) {
        odd.push_back(i);
    }
    // Removing the odd numbers 1 to 999 leaves 0, 2, ..., 998: 500 rows with "998" at index 499.
    // Either a single rowsRemoved or a single modelReset passes.
    model.removeRowsAt(odd);
    EXPECT_EQ(removed.count() + reset.count(), 1);
    ASSERT_EQ(model.size(), 500);
    EXPECT_EQ(model.text(0), u"0"_s);
    EXPECT_EQ(model.text(499), u"998"_s);
    EXPECT_FALSE(model.containsText(u"1"_s));
    EXPECT_TRUE(model.containsText(u"2"_s));
}

TEST(ListViewModel, AdjacentRowsAreRemovedAsOneRange) {
    ListViewModel model;
    for (const char* t : {"1", "2", "3", "4", "5"}) {
        model.appendRow(QString::fromLatin1(t));
    }
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Indices 1, 2 and 3 are contiguous, so one rowsRemoved covers them and leaves "1" and "5".
    model.removeRowsAt({1, 2, 3});
    EXPECT_EQ(removed.count(), 1);
    ASSERT_EQ(model.size(), 2);
    EXPECT_EQ(model.text(1), u"5"_s);
}

TEST(ListViewModel, AppendsReachViewsInOneBatchWhenEventsRun) {
    ListViewModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 100; ++i) {
        model.appendRow(QString::number(i));
    }
    // size counts pending rows at once, while publishedSize stays 0 until events are processed.
    EXPECT_EQ(model.size(), 100);
    EXPECT_EQ(model.publishedSize(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.publishedSize(), 100);
    EXPECT_EQ(inserted.count(), 1);
}

TEST(ListViewModel, Utf8ResultsArePublishedAndJudgedLikeUtf16Ones) {
    ListViewModel model;
    model.appendColumn(u"Source Filename"_s, 3000);
    model.appendColumn(u"Extraction Results"_s, 4400);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const QString path = u"/data/caf\u00E9.csv"_s;
    // The calls that return false add no row, so only two rows are published.
    EXPECT_TRUE(model.appendResultUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80", &path, true));
    EXPECT_FALSE(model.appendResult(u"caf\u00E9 \U0001F600"_s, nullptr, true));
    EXPECT_TRUE(model.appendResult(u"other"_s, &path, true));
    EXPECT_FALSE(model.appendResultUtf8("other", nullptr, true));
    EXPECT_EQ(model.publishedSize(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.publishedSize(), 2);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), path);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), u"caf\u00E9 \U0001F600"_s);
    EXPECT_EQ(model.resultUtf8(1).toByteArray(), QByteArray("other"));
    EXPECT_EQ(model.cellUtf8(1, 0).toByteArray(), path.toUtf8());
    EXPECT_EQ(model.cellLength(0, 1), 7);
}

TEST(ListViewModel, RowsStartCheckedAndTheMarkIsAUserCheckBox) {
    ListViewModel model;
    model.setCheckable(true);
    model.appendColumn(u"Results"_s, 7000);
    model.appendRow(u"a"_s);
    model.publishPendingRows();
    const QModelIndex first = model.index(0, 0);
    // A checkable model gives each new row Qt::Checked, and setData with CheckStateRole writes
    // through to row(0).checked.
    EXPECT_EQ(model.data(first, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.flags(first) & Qt::ItemIsUserCheckable);
    model.setData(first, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(model.row(0).checked);
}

TEST(ListViewModel, ColumnsKeepCaptionsAndWidths) {
    ListViewModel model;
    QSignalSpy widths(&model, &ListViewModel::columnWidthChanged);
    model.appendColumn(u"Source Filename"_s, 3000);
    model.appendColumn(u"Extraction Results"_s, 4400);
    // Each appendColumn emits columnWidthChanged once, hence two signals, and clearColumns leaves
    // no columns.
    EXPECT_EQ(static_cast<QAbstractItemModel&>(model).columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              u"Extraction Results"_s);
    EXPECT_EQ(widths.count(), 2);
    model.clearColumns();
    EXPECT_EQ(static_cast<QAbstractItemModel&>(model).columnCount(), 0);
}

}  // namespace
}  // namespace tallowin
