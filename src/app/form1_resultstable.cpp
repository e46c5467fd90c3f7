// The results table's comforts: the status line, its keys, its context menu, and Enter in the
// command boxes.
#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include "app/form1.h"
#include "results/clipboardcopy.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// A count of exactly 1 gives the singular form, and any other count, 0 included, takes the plural.
// For example, 0 gives "0 results".
QString ResultCountText(qsizetype results) {
    return GroupedNumber(results) + (results == 1 ? u" result"_s : u" results"_s);
}

// For example, RowsRemovedText(1, 5) gives "1 row removed, 5 results".
QString RowsRemovedText(qsizetype removed, qsizetype results) {
    return GroupedNumber(removed) + (removed == 1 ? u" row removed, "_s : u" rows removed, "_s) +
           ResultCountText(results);
}

// The status line follows every insert, removal and reset of the model. A reset also clears the
// sort state, since the rows the indicator referred to are gone.
void Form1::setUpResultsTable() {
    ListView2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ListView2_ContextMenu(at); });
    // The event filter routes the table's key presses to ListView2_KeyDown.
    ListView2->installEventFilter(this);
    const auto update = [this] { updateStatusLine(); };
    connect(&m_resultModel, &RowTableModel::rowsInserted, this, update);
    connect(&m_resultModel, &RowTableModel::rowsRemoved, this, update);
    connect(&m_resultModel, &RowTableModel::modelReset, this, update);
    updateStatusLine();

    ListView2->header()->setSectionsClickable(true);
    connect(ListView2->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListView2_ColumnClick(column); });
    connect(&m_resultModel, &RowTableModel::modelReset, this, [this] { showSortState(-1, 0); });

    // Enter in a command's box runs that command.
    connect(Text1, &QLineEdit::returnPressed, this, [this] { PushButton2->click(); });
    connect(Text2, &QLineEdit::returnPressed, this, [this] { PushButton8->click(); });
    connect(Text5, &QLineEdit::returnPressed, this, [this] { PushButton7->click(); });
}

// A click on a column sorts by it, A to Z; a second click Z to A; a third puts the rows back in
// the order they were found. Not while a command runs: it reads the rows by position.
void Form1::ListView2_ColumnClick(int column) {
    if (column < 0 || column >= m_results.columnTotal() || refusedWhileResultsInUse() ||
        m_busyPointer) {
        return;
    }
    // For example, three clicks on column 2 give step 1 (ascending), step 2 (descending), then
    // step 3, which restores the order found and sets the column to -1. A click on another column
    // always starts at step 1.
    const int step = column == m_sortColumn ? m_sortStep % 3 + 1 : 1;
    if (step == 3) {
        m_results.restoreAppendOrder();
        showSortState(-1, 0);
        return;
    }
    const Qt::SortOrder order = step == 1 ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_results.sortByColumn(column, order);
    showSortState(column, step);
}

// A negative column hides the header's indicator. Step 1 shows ascending and any other step
// descending.
void Form1::showSortState(int column, int step) {
    m_sortColumn = column;
    m_sortStep = step;
    QHeaderView* header = ListView2->header();
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0) {
        header->setSortIndicator(column, step == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

void Form1::updateStatusLine() {
    // Each status setter records whether the line now shows the busy text. Only showResultsBusy
    // sets the flag to true.
    m_showsResultsBusy = false;
    StatusLine->setText(ResultCountText(m_results.size()));
}

void Form1::showRowsRemoved(qsizetype removed) {
    m_showsResultsBusy = false;
    StatusLine->setText(RowsRemovedText(removed, m_results.size()));
}

void Form1::showResultsBusy() {
    m_showsResultsBusy = true;
    StatusLine->setText(kResultsBusyText);
}

// Refuses while the results are in use, which guards row removal. refusedWhileResultsRead below
// checks only reading, which is enough for check changes.
bool Form1::refusedWhileResultsInUse() {
    if (!m_results.inUse()) {
        return false;
    }
    showResultsBusy();
    return true;
}

bool Form1::refusedWhileResultsRead() {
    if (!m_results.isBeingRead()) {
        return false;
    }
    showResultsBusy();
    return true;
}

// Selected view rows past the end of the list are dropped, and the rest are sorted ascending for
// removal and copying.
std::vector<qsizetype> Form1::selectedResultRows() const {
    std::vector<qsizetype> rows;
    for (const QModelIndex& index : ListView2->selectionModel()->selectedRows()) {
        if (index.row() < m_results.size()) {
            rows.push_back(index.row());
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Returning true from ListView2_KeyDown consumes the key press. Any other event or widget falls
// through to the base class.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView2 && event->type() == QEvent::KeyPress) {
        return ListView2_KeyDown(static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

bool Form1::ListView2_KeyDown(QKeyEvent* event) {
    // Any modifier except the keypad one leaves the key to the table.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        return false;  // Ctrl+A and the other shortcuts are the table's own
    }
    switch (event->key()) {
        case Qt::Key_Delete:
            removeSelectedResults();
            return true;
        case Qt::Key_Space:
            // Space inverts the checks of the selected rows only.
            changeResultChecks(RowList::CheckChange::Invert, true);
            return true;
        case Qt::Key_Home:
        case Qt::Key_End: {
            if (m_results.isEmpty()) {
                return true;
            }
            // Pending rows are published first, so the index of the last row exists in the model
            // before it is made current.
            m_resultModel.publishPendingRows();
            const int row = event->key() == Qt::Key_Home ? 0 : int(m_results.size() - 1);
            const QModelIndex target = m_resultModel.index(row, kFirstColumn);
            ListView2->setCurrentIndex(target);
            ListView2->scrollTo(target);
            return true;
        }
        default:
            return false;
    }
}

void Form1::changeResultChecks(RowList::CheckChange change, bool selectedOnly) {
    if (refusedWhileResultsRead()) {
        return;
    }
    if (!selectedOnly) {
        m_results.changeChecks(change);
        return;
    }
    const std::vector<qsizetype> rows = selectedResultRows();
    m_results.changeChecks(change, &rows);
}

void Form1::removeSelectedResults() {
    // Rows are not removed while a command that reads them by position runs.
    if (refusedWhileResultsInUse() || m_busyPointer) {
        return;
    }
    const std::vector<qsizetype> rows = selectedResultRows();
    if (rows.empty()) {
        return;
    }
    m_results.removeRowsAt(rows);
    showRowsRemoved(qsizetype(rows.size()));
}

// The indices of unchecked rows are collected in ascending order. The count is shown even when it
// is 0.
void Form1::removeUncheckedResults() {
    if (refusedWhileResultsInUse() || m_busyPointer) {
        return;
    }
    std::vector<qsizetype> rows;
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        if (!m_results.isChecked(i)) {
            rows.push_back(i);
        }
    }
    m_results.removeRowsAt(rows);
    showRowsRemoved(qsizetype(rows.size()));
}

// An empty selection copies nothing and leaves the clipboard as it was.
void Form1::copySelectedResults() {
    const std::vector<qsizetype> rows = selectedResultRows();
    if (!rows.empty()) {
        ClipboardSetTextWithRetry(m_platform.clipboard, ClipboardTextOfRows(m_results, rows));
    }
}

// The menu is built fresh on each request, so its enabled states reflect the moment it opens.
// Check changes only need the rows not to be read, while removals also need the busy pointer off.
QMenu* Form1::resultsContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(u"ResultsMenu"_s);
    using Change = RowList::CheckChange;
    const bool any = !m_results.isEmpty();
    const bool selected = any && ListView2->selectionModel()->hasSelection();
    const bool checksFree = !m_results.isBeingRead();
    const bool rowsFree = !m_busyPointer && !m_results.inUse();
    const auto add = [&](const QString& text, bool enabled, auto&& action) {
        QAction* item = menu->addAction(text);
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, this, action);
    };
    add(u"Check All"_s, any && checksFree, [this] { changeResultChecks(Change::Check, false); });
    add(u"Uncheck All"_s, any && checksFree,
        [this] { changeResultChecks(Change::Uncheck, false); });
    add(u"Invert Checks"_s, any && checksFree,
        [this] { changeResultChecks(Change::Invert, false); });
    menu->addSeparator();
    add(u"Check Selected"_s, selected && checksFree,
        [this] { changeResultChecks(Change::Check, true); });
    add(u"Uncheck Selected"_s, selected && checksFree,
        [this] { changeResultChecks(Change::Uncheck, true); });
    menu->addSeparator();
    add(u"Remove Selected"_s, selected && rowsFree, [this] { removeSelectedResults(); });
    add(u"Remove Unchecked"_s, any && rowsFree, [this] { removeUncheckedResults(); });
    menu->addSeparator();
    add(u"Copy Selected"_s, selected, [this] { copySelectedResults(); });
    return menu;
}

void Form1::ListView2_ContextMenu(const QPoint& at) {
    QMenu* menu = resultsContextMenu();
    // The menu deletes itself once closed. The click point is mapped from viewport coordinates to
    // screen coordinates.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(ListView2->viewport()->mapToGlobal(at));
}

}  // namespace tallowin
