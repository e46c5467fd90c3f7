/*
 * Main window handlers that change or copy the results table. Each is refused while the results
 * are in use, and the two filters compare the row count before and after to report how many rows
 * went.
 */
#include "app/commandpanel.h"
#include "app/mainwindow.h"
#include "app/resultspanel.h"
#include "core/errortrap.h"
#include "results/resultcommands.h"

using namespace Qt::StringLiterals;

namespace tallowin {

void MainWindow::removeResultsContaining() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    const qsizetype before = m_results.size();
    // The window is passed for three of the command's references; the search options and the
    // filtered column decide which rows match.
    RemoveResultsContaining(*this, *this, *this, m_platform, u"Form1.PushButton19_Click"_s,
                            m_commandPanel->searchOptions(), filteredFieldColumn());
    if (m_results.size() < before) {
        showRowsRemoved(before - m_results.size());
    }
}

void MainWindow::removeResultsNotContaining() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    const qsizetype before = m_results.size();
    RemoveResultsNotContaining(*this, *this, *this, m_platform, u"Form1.PushButton20_Click"_s,
                               m_commandPanel->searchOptions(), filteredFieldColumn());
    if (m_results.size() < before) {
        showRowsRemoved(before - m_results.size());
    }
}

void MainWindow::clearResults() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton9_Click"_s);
    trap.step(100, [&] { m_results.clearRows(); });
}

void MainWindow::copyResultsToClipboard() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    CopyResultsToClipboard(*this, *this, *this, m_platform, u"Form1.PushButton18_Click"_s);
}

void MainWindow::removeDoubleClickedResult() {
    // Without an error trap of its own, a failure here removes nothing and is not shown.
    try {
        // Also refused while the busy pointer shows, as the table's menu removals are.
        if (m_results.isEmpty() || refusedWhileResultsInUse() || m_busyPointer) {
            return;
        }
        const qsizetype row = m_resultsPanel->firstSelectedRow();
        // A row of -1 or one past the end removes nothing.
        if (row >= 0 && row < m_results.size()) {
            m_results.removeRowAt(row);
        }
    } catch (const std::exception&) {
    }
}

}  // namespace tallowin
