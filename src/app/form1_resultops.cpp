/*
 * Adds the result-operation buttons and the double-click handler of the results table. Each
 * handler first checks refusedWhileResultsInUse, which puts the busy text on the status line and
 * refuses the action. The two remove commands count the rows before and after they run, and report
 * only a drop in that count.
 */
#include <QAbstractItemView>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QPushButton>

#include "app/form1.h"
#include "app/windowlook.h"
#include "core/errortrap.h"
#include "results/resultcommands.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// Row 0 of the result buttons holds the two removal commands and Clear List, and row 1 holds the
// clipboard copy.
void Form1::addResultOperationButtons() {
    PushButton19 = MakeButton(this, u"PushButton19"_s, u"Remove Results Containing X"_s,
                              &Form1::PushButton19_Click);
    PushButton20 = MakeButton(this, u"PushButton20"_s, u"Remove Results Not Containing X"_s,
                              &Form1::PushButton20_Click);
    PushButton9 = MakeButton(this, u"PushButton9"_s, u"Clear List"_s, &Form1::PushButton9_Click);
    PushButton18 = MakeButton(this, u"PushButton18"_s, u"Copy Results To Clipboard"_s,
                              &Form1::PushButton18_Click);
    m_resultButtons->addWidget(PushButton19, 0, 0);
    m_resultButtons->addWidget(PushButton20, 0, 1);
    m_resultButtons->addWidget(PushButton9, 0, 2);
    m_resultButtons->addWidget(PushButton18, 1, 0);
    connect(ListView2, &QAbstractItemView::doubleClicked, this, [this] { ListView2_DblClick(); });
}

void Form1::PushButton19_Click() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    // For example, 10 rows before and 7 after shows "3 rows removed, 7 results". When nothing was
    // removed, the status line is left as the model signals set it.
    const qsizetype before = m_results.size();
    RemoveResultsContaining(*this, *this, *this, m_platform, u"Form1.PushButton19_Click"_s);
    if (m_results.size() < before) {
        showRowsRemoved(before - m_results.size());
    }
}

void Form1::PushButton20_Click() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    const qsizetype before = m_results.size();
    RemoveResultsNotContaining(*this, *this, *this, m_platform, u"Form1.PushButton20_Click"_s);
    if (m_results.size() < before) {
        showRowsRemoved(before - m_results.size());
    }
}

void Form1::PushButton9_Click() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton9_Click"_s);
    // Clearing goes through the row list, and its model reset brings the status line and the sort
    // indicator up to date.
    trap.step(100, [&] { m_results.clearRows(); });
}

void Form1::PushButton18_Click() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    CopyResultsToClipboard(*this, *this, *this, m_platform, u"Form1.PushButton18_Click"_s);
}

void Form1::ListView2_DblClick() {
    // Without an error trap of its own, a failure here removes nothing and is not shown.
    try {
        // A double-click does nothing while the results are in use or the busy pointer is on,
        // because a command may be reading rows by position.
        if (m_results.isEmpty() || refusedWhileResultsInUse() || m_busyPointer) {
            return;
        }
        const QModelIndexList selected = ListView2->selectionModel()->selectedRows();
        // Only the first entry of the selection model's list is removed. A row index past the end
        // of the list is ignored.
        if (!selected.isEmpty() && selected.first().row() < m_results.size()) {
            m_results.removeRowAt(selected.first().row());
        }
    } catch (const std::exception&) {
    }
}

}  // namespace tallowin
