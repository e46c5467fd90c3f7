// The results table's comforts: the status line, sorting, check marks and the context menu.
#include <QMenu>

#include "app/mainwindow.h"
#include "app/resultspanel.h"
#include "results/clipboardcopy.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// The noun is singular only for exactly 1: 1 gives "1 result", 0 gives "0 results".
QString ResultCountText(qsizetype results) {
    return GroupedNumber(results) + (results == 1 ? u" result"_s : u" results"_s);
}

// One removed row reads "1 row removed, " before the count text of what is left.
QString RowsRemovedText(qsizetype removed, qsizetype results) {
    return GroupedNumber(removed) + (removed == 1 ? u" row removed, "_s : u" rows removed, "_s) +
           ResultCountText(results);
}

// A click on a column sorts by it, A to Z; a second click Z to A; a third puts the rows back in
// the order they were found. Not while a command runs: it reads the rows by position.
void MainWindow::sortByColumn(int column) {
    if (column < 0 || column >= m_results.columnTotal() || refusedWhileResultsInUse() ||
        m_busyPointer) {
        return;
    }
    // On the same column the step goes 1, 2, 3: from step 1, 1 % 3 + 1 = 2, and from step 2, 2 % 3
    // + 1 = 3. A different column always starts at 1.
    const int step = column == m_sortColumn ? m_sortStep % 3 + 1 : 1;
    if (step == 3) {
        m_results.restoreAppendOrder();
        // Column -1 and step 0 are stored, so the next click on any column starts again at A to Z.
        showSortState(-1, 0);
        return;
    }
    const Qt::SortOrder order = step == 1 ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_results.sortByColumn(column, order);
    showSortState(column, step);
}

void MainWindow::showSortState(int column, int step) {
    m_sortColumn = column;
    // Stored for the next click in sortByColumn. Step 1 shows ascending; every other step, 0
    // included, shows descending.
    m_sortStep = step;
    m_resultsPanel->showSortIndicator(column, step == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void MainWindow::updateStatusLine() {
    // m_showsResultsBusy records whether the status line holds kResultsBusyText.
    m_showsResultsBusy = false;
    m_resultsPanel->showStatus(ResultCountText(m_results.size()));
}

void MainWindow::showRowsRemoved(qsizetype removed) {
    m_showsResultsBusy = false;
    m_resultsPanel->showStatus(RowsRemovedText(removed, m_results.size()));
}

void MainWindow::showResultsBusy() {
    m_showsResultsBusy = true;
    m_resultsPanel->showStatus(kResultsBusyText);
}

bool MainWindow::refusedWhileResultsInUse() {
    if (!m_results.inUse()) {
        return false;
    }
    showResultsBusy();
    return true;
}

// Check changes use this test; removals and other row changes use the in-use test.
bool MainWindow::refusedWhileResultsRead() {
    if (!m_results.isBeingRead()) {
        return false;
    }
    showResultsBusy();
    return true;
}

std::vector<qsizetype> MainWindow::selectedResultRows() const {
    return m_resultsPanel->selectedRows();
}

void MainWindow::changeResultChecks(RowList::CheckChange change, bool selectedOnly) {
    if (refusedWhileResultsRead()) {
        return;
    }
    if (!selectedOnly) {
        // All rows. Otherwise only the selected rows are passed, by pointer, to the same call.
        m_results.changeChecks(change);
        return;
    }
    const std::vector<qsizetype> rows = selectedResultRows();
    m_results.changeChecks(change, &rows);
}

void MainWindow::removeSelectedResults() {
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

void MainWindow::removeUncheckedResults() {
    if (refusedWhileResultsInUse() || m_busyPointer) {
        return;
    }
    // Unchecked rows are collected by index in ascending order. With none, the status still shows
    // 0 rows removed.
    std::vector<qsizetype> rows;
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        if (!m_results.isChecked(i)) {
            rows.push_back(i);
        }
    }
    m_results.removeRowsAt(rows);
    showRowsRemoved(qsizetype(rows.size()));
}

void MainWindow::copySelectedResults() {
    const std::vector<qsizetype> rows = selectedResultRows();
    if (!rows.empty()) {
        ClipboardSetTextWithRetry(m_platform.clipboard, ClipboardTextOfRows(m_results, rows));
    }
}

QMenu* MainWindow::resultsContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(u"ResultsMenu"_s);
    using Change = RowList::CheckChange;
    const bool any = !m_results.isEmpty();
    const bool selected = any && m_resultsPanel->hasSelection();
    const bool checksFree = !m_results.isBeingRead();
    // These are the conditions the handlers test, so an enabled item is not refused for them:
    // checks need the rows not being read, removals need no busy pointer and the results not in
    // use.
    const bool rowsFree = !m_busyPointer && !m_results.inUse();
    const auto add = [&](const QString& text, bool enabled, auto&& action) {
        QAction* item = menu->addAction(text);
        item->setEnabled(enabled);
        // The window is the connection's context, so the actions are cut off if it is destroyed.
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

void MainWindow::showResultsMenu(const QPoint& at) {
    QMenu* menu = resultsContextMenu();
    // Deleted when closed, so each right-click builds a fresh menu with its items enabled for that
    // moment.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_resultsPanel->popUpMenu(menu, at);
}

}  // namespace tallowin
