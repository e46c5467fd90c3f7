/*
 * Tests RowTableModel, the Qt item model that shows a RowList to views. Rows appended to the list
 * stay pending until events run or publishPendingRows() is called, and then reach views as one
 * batch. Every other change first publishes the pending rows, so the row numbers it signals are
 * rows the view already has. SignalLog and QSignalSpy record the signals a view would hear, and
 * ViewRowCount reads the counts through the base item-model interface that views use. The tests
 * also cover check boxes, columns, several models over one list, the list's Hold counts and
 * RemoveRowsContaining.
 */
#include "app/rowtablemodel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/rowfilters.h"
#include "support/qtprinters.h"
#include "support/resulttable.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::RowForm;
using testing::RowTexts;

// The signals a view hears from a model, one line each.
class SignalLog {
public:
    // Each connection uses m_context as its context object, so the connections end when the log is
    // destroyed and no lambda runs on a dead log.
    explicit SignalLog(RowTableModel& model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context,
                         [this](const QModelIndex&, int first, int last) {
                             lines.append(u"inserted %1-%2"_s.arg(first).arg(last));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context,
                         [this](const QModelIndex&, int first, int last) {
                             lines.append(u"removed %1-%2"_s.arg(first).arg(last));
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &m_context,
                         [this] { lines.append(u"reset"_s); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, &m_context,
                         [this] { lines.append(u"layout"_s); });
        QObject::connect(
            &model, &QAbstractItemModel::dataChanged, &m_context,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                // Data lines end in " checks" when the only role is CheckStateRole, nothing when
                // no roles are named, and " other" otherwise.
                lines.append(u"data %1-%2%3"_s.arg(from.row())
                                 .arg(to.row())
                                 .arg(roles == QList<int>{Qt::CheckStateRole} ? u" checks"_s
                                      : roles.isEmpty()                       ? QString()
                                                                              : u" other"_s));
            });
        QObject::connect(&model, &QAbstractItemModel::columnsInserted, &m_context,
                         [this](const QModelIndex&, int first, int last) {
                             lines.append(u"columns inserted %1-%2"_s.arg(first).arg(last));
                         });
        QObject::connect(&model, &QAbstractItemModel::columnsRemoved, &m_context,
                         [this](const QModelIndex&, int first, int last) {
                             lines.append(u"columns removed %1-%2"_s.arg(first).arg(last));
                         });
        QObject::connect(&model, &QAbstractItemModel::headerDataChanged, &m_context,
                         [this](Qt::Orientation, int first, int last) {
                             lines.append(u"header %1-%2"_s.arg(first).arg(last));
                         });
        QObject::connect(&model, &RowTableModel::columnWidthChanged, &m_context,
                         [this](int column, int twips) {
                             lines.append(u"width %1 %2"_s.arg(column).arg(twips));
                         });
    }

    // One line per signal heard, in the order the model emitted them.
    QStringList lines;

private:
    QObject m_context;
};

// Asks through QAbstractItemModel, the interface a view calls, so the count is the one views see.
int ViewRowCount(const RowTableModel& model) {
    return static_cast<const QAbstractItemModel&>(model).rowCount();
}

int ViewColumnCount(const RowTableModel& model) {
    return static_cast<const QAbstractItemModel&>(model).columnCount();
}

// 500 scattered removals reach the model as a single removal or a single reset, and the list's
// text lookup forgets the removed rows. The remaining rows are the even numbers, 0 through 998.
TEST(RowTableModel, RemovingManyRowsIsOneModelOperation) {
    RowList list;
    RowTableModel model(list);
    for (int i = 0; i < 1000; ++i) {
        list.appendRow(QString::number(i));
    }
    model.publishPendingRows();
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    std::vector<qsizetype> odd;
    for (int i = 1; i < 1000; i += 2) {
        odd.push_back(i);
    }
    list.removeRowsAt(odd);
    EXPECT_EQ(removed.count() + reset.count(), 1);
    ASSERT_EQ(list.size(), 500);
    EXPECT_EQ(model.publishedSize(), 500);
    EXPECT_EQ(list.text(0), u"0"_s);
    EXPECT_EQ(list.text(499), u"998"_s);
    EXPECT_FALSE(list.containsText(u"1"_s));
    EXPECT_TRUE(list.containsText(u"2"_s));
}

// Rows 1 to 3 form one range and give one rowsRemoved. The rows were never published, yet the view
// count is 2, so the removal published them first.
TEST(RowTableModel, AdjacentRowsAreRemovedAsOneRange) {
    RowList list;
    RowTableModel model(list);
    for (const char* t : {"1", "2", "3", "4", "5"}) {
        list.appendRow(QString::fromLatin1(t));
    }
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    list.removeRowsAt({1, 2, 3});
    EXPECT_EQ(removed.count(), 1);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.text(1), u"5"_s);
    EXPECT_EQ(ViewRowCount(model), 2);
}

// 100 appends leave the view at 0 rows until events run, then arrive as one rowsInserted.
TEST(RowTableModel, AppendsReachViewsInOneBatchWhenEventsRun) {
    RowList list;
    RowTableModel model(list);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 100; ++i) {
        list.appendRow(QString::number(i));
    }
    EXPECT_EQ(list.size(), 100);
    EXPECT_EQ(model.publishedSize(), 0);
    EXPECT_EQ(ViewRowCount(model), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.publishedSize(), 100);
    EXPECT_EQ(ViewRowCount(model), 100);
    EXPECT_EQ(inserted.count(), 1);

    // The next batch is published in its turn.
    list.appendRow(u"late"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.publishedSize(), 101);
    EXPECT_EQ(inserted.count(), 2);
}

TEST(RowTableModel, Utf8ResultsArePublishedLikeUtf16Ones) {
    RowList list;
    RowTableModel model(list);
    list.appendColumn(u"Source Filename"_s, 3000);
    list.appendColumn(u"Extraction Results"_s, 4400);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const QString path = u"/data/caf\u00E9.csv"_s;
    list.appendResultUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80", &path, true);
    list.appendResult(u"caf\u00E9 \U0001F600"_s, nullptr, true);
    list.appendResult(u"other"_s, &path, true);
    list.appendResultUtf8("other", nullptr, true);
    EXPECT_EQ(model.publishedSize(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.publishedSize(), 2);
    EXPECT_EQ(inserted.count(), 1);
    // Column 0 holds the path passed to the append and column 1 holds the result text.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), path);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), u"caf\u00E9 \U0001F600"_s);
    EXPECT_EQ(model.data(model.index(1, 1), Qt::ToolTipRole).toString(), u"other"_s);
}

// With check boxes on, a new row starts checked, and unchecking it through the model changes the
// row in the list.
TEST(RowTableModel, RowsStartCheckedAndTheMarkIsAUserCheckBox) {
    RowList list;
    RowTableModel model(list);
    model.setCheckable(true);
    list.appendColumn(u"Results"_s, 7000);
    list.appendRow(u"a"_s);
    model.publishPendingRows();
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(model.data(first, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.flags(first) & Qt::ItemIsUserCheckable);
    model.setData(first, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(list.row(0).checked);
    EXPECT_EQ(model.data(first, Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

// Without check boxes the model gives no check state, refuses to set one and leaves the row's mark
// as it was.
TEST(RowTableModel, WithoutCheckBoxesTheMarkIsNotShownNorTaken) {
    RowList list;
    RowTableModel model(list);
    list.appendColumn(u"File(s)"_s, 7000);
    list.appendRow(u"a"_s);
    model.publishPendingRows();
    const QModelIndex first = model.index(0, 0);
    EXPECT_FALSE(model.data(first, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(model.flags(first) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.setData(first, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(list.isChecked(0));
}

// Each appended column emits columnWidthChanged once. Header data exists only for existing
// horizontal sections, and clearColumns() leaves no columns.
TEST(RowTableModel, ColumnsKeepCaptionsAndWidths) {
    RowList list;
    RowTableModel model(list);
    QSignalSpy widths(&model, &RowTableModel::columnWidthChanged);
    list.appendColumn(u"Source Filename"_s, 3000);
    list.appendColumn(u"Extraction Results"_s, 4400);
    EXPECT_EQ(ViewColumnCount(model), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              u"Extraction Results"_s);
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    EXPECT_EQ(widths.count(), 2);
    list.clearColumns();
    EXPECT_EQ(ViewColumnCount(model), 0);
}

// Every change but an append shows the view the appended rows first, so the positions it
// names are rows the view has. From rows a, b shown and c, d appended after them:
struct ViewCase {
    const char* name;
    std::function<void(RowList&)> change;
    QStringList heard;
    int rowsShown;
};

// Except for clear, each case starts with "inserted 2-3", the pending rows c and d published
// first. Inverting rows 3 and 1 is one dataChanged spanning 1 to 3. Removing rows 0 and 3 goes
// bottom up, so removing row 0 cannot shift row 3. Caption, column and width changes leave the
// view at 2 rows, because they publish nothing.
TEST(RowTableModel, TheViewHearsEachChangeAfterTheRowsAppendedBeforeIt) {
    const ViewCase cases[] = {
        {"check mark",
         [](RowList& l) { l.setChecked(3, false); },
         {u"inserted 2-3"_s, u"data 3-3 checks"_s},
         4},
        {"some check marks",
         [](RowList& l) {
             const std::vector<qsizetype> rows{3, 1};
             l.changeChecks(RowList::CheckChange::Invert, &rows);
         },
         {u"inserted 2-3"_s, u"data 1-3 checks"_s},
         4},
        {"text",
         [](RowList& l) { l.setRowText(2, u"two"_s); },
         {u"inserted 2-3"_s, u"data 2-2"_s},
         4},
        {"removal",
         [](RowList& l) {
             l.removeRowsAt({0, 3});
         },
         {u"inserted 2-3"_s, u"removed 3-3"_s, u"removed 0-0"_s},
         2},
        {"sort",
         [](RowList& l) { l.sortByColumn(kFirstColumn, Qt::DescendingOrder); },
         {u"inserted 2-3"_s, u"layout"_s},
         4},
        {"columns cleared",
         [](RowList& l) { l.clearColumns(); },
         {u"inserted 2-3"_s, u"columns removed 0-0"_s},
         4},
        // A reset shows the view the rows there are; the columns' own changes wait for the
        // batch to be published.
        {"clear", [](RowList& l) { l.clearRows(); }, {u"reset"_s}, 0},
        {"caption",
         [](RowList& l) { l.setColumnCaption(0, u"Looking at"_s); },
         {u"header 0-0"_s},
         2},
        {"column",
         [](RowList& l) { l.appendColumn(u"Results"_s, 4400); },
         {u"columns inserted 1-1"_s, u"width 1 4400"_s},
         2},
        {"width", [](RowList& l) { l.setColumnWidth(0, 99); }, {u"width 0 99"_s}, 2},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        RowList list;
        RowTableModel model(list);
        list.appendColumn(u"Source"_s, 1000);
        list.appendRow(u"a"_s);
        list.appendRow(u"b"_s);
        model.publishPendingRows();
        list.appendRow(u"c"_s);
        list.appendRow(u"d"_s);
        // The log starts after setup, so only the signals of the change itself are compared.
        SignalLog log(model);
        c.change(list);
        EXPECT_EQ(log.lines, c.heard);
        EXPECT_EQ(ViewRowCount(model), c.rowsShown);
    }
}

// A view over a list that holds rows already shows them; views of one list each hear its
// appends, and a view gone hears nothing more.
TEST(RowTableModel, SeveralViewsOfOneListEachFollowIt) {
    // A model made over a list that already holds rows shows them at once, without a publish step.
    RowList list;
    list.appendColumn(u"File(s)"_s, 1000);
    list.appendRow(u"there before"_s);
    auto first = std::make_unique<RowTableModel>(list);
    RowTableModel second(list);
    EXPECT_EQ(ViewRowCount(*first), 1);
    list.appendRow(u"new"_s);
    // The first model is destroyed with "new" still pending, and the list keeps running with only
    // the second model.
    first.reset();
    // Changing row 0's text publishes the pending "new" first, so the second model shows 2 rows
    // before events run and 3 after.
    list.setRowText(0, u"changed"_s);
    list.appendRow(u"newer"_s);
    EXPECT_EQ(second.publishedSize(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(second.publishedSize(), 3);
    EXPECT_EQ(second.data(second.index(2, 0), Qt::DisplayRole).toString(), u"newer"_s);
}

// Holds count: the list is in use until the last one ends, and a click on a check box changes
// nothing while a reader holds it.
TEST(ListHoldTest, TheListIsInUseUntilTheLastHoldEnds) {
    RowList list;
    RowTableModel model(list);
    model.setCheckable(true);
    list.appendColumn(u"Results"_s, 100);
    list.appendRow(u"one"_s);
    model.publishPendingRows();
    {
        // The inner Filling hold leaves isBeingRead() true, because the outer Reading hold is
        // still there.
        const RowList::Hold reading(list, RowList::Use::Reading);
        {
            const RowList::Hold filling(list, RowList::Use::Filling);
            EXPECT_TRUE(list.isBeingRead());
        }
        // Ending the inner hold does not end the outer one, so the list stays in use.
        EXPECT_TRUE(list.inUse());
        EXPECT_TRUE(list.isBeingRead());
        // While a Reading hold exists, a check box click through the model is refused and the row
        // keeps its mark.
        EXPECT_FALSE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_TRUE(list.isChecked(0));
    }
    EXPECT_FALSE(list.inUse());
    {
        const RowList::Hold filling(list, RowList::Use::Filling);
        EXPECT_TRUE(list.inUse());
        EXPECT_FALSE(list.isBeingRead());
        // A Filling hold alone does not block check marks, so the same click now goes through.
        EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_FALSE(list.isChecked(0));
    }
    EXPECT_FALSE(list.inUse());
}

// Removing every other row of many is one reset of the model, not one removal per row, and
// the duplicate indexes answer for the rows that are left.
TEST(RowFilterRemoval, ManyScatteredRowsAreOneModelOperation) {
    // Every odd-numbered row of 2000 contains "odd", and the filter removes all 1000 of them.
    // Asking for "ODD" removes them too, so the filter matches without regard to case.
    RowList list;
    RowTableModel model(list);
    for (int i = 0; i < 2000; ++i) {
        list.appendRow((i % 2 == 0 ? u"even "_s : u"odd "_s) + QString::number(i));
    }
    model.publishPendingRows();
    ASSERT_TRUE(list.containsText(u"odd 1"_s));
    ASSERT_TRUE(list.containsResultText(u"odd 3"_s));
    QSignalSpy resets(&model, &RowTableModel::modelReset);
    QSignalSpy removals(&model, &RowTableModel::rowsRemoved);

    RemoveRowsContaining(list, u"ODD"_s);

    // The scattered removal is one reset or one removal. Both lookups, containsText and
    // containsResultText, drop the removed texts and keep the rest.
    EXPECT_EQ(resets.count() + removals.count(), 1);
    ASSERT_EQ(list.size(), 1000);
    EXPECT_EQ(model.publishedSize(), 1000);
    for (qsizetype i = 0; i < list.size(); ++i) {
        ASSERT_EQ(list.text(i), u"even "_s + QString::number(2 * i));
    }
    EXPECT_FALSE(list.containsText(u"odd 1"_s));
    EXPECT_FALSE(list.containsResultText(u"odd 3"_s));
    EXPECT_TRUE(list.containsText(u"even 1998"_s));
}

// A few ranges are removed from the bottom up, each one removal the views can follow.
TEST(RowFilterRemoval, ContiguousRangesAreRemovedFromTheBottom) {
    // The rows containing "x" form two ranges, rows 1 to 2 and row 4.
    RowList list;
    RowTableModel model(list);
    for (const QString& text : {u"a"_s, u"x1"_s, u"x2"_s, u"b"_s, u"x3"_s, u"c"_s}) {
        list.appendRow(text);
    }
    model.publishPendingRows();
    QSignalSpy removals(&model, &RowTableModel::rowsRemoved);

    RemoveRowsContaining(list, u"x"_s);

    // Each rowsRemoved carries the parent, the first row and the last row. Row 4 goes first, so
    // rows 1 and 2 keep their numbers for the second removal.
    ASSERT_EQ(removals.count(), 2);
    EXPECT_EQ(removals.at(0).at(1).toInt(), 4);  // the range nearest the bottom goes first
    EXPECT_EQ(removals.at(1).at(1).toInt(), 1);
    EXPECT_EQ(removals.at(1).at(2).toInt(), 2);
    EXPECT_EQ(RowTexts(list, RowForm::TextAndSubItem), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(model.publishedSize(), 3);
}

}  // namespace
}  // namespace tallowin
