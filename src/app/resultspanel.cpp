/*
 * Builds the "Results" group: a report list over the shared RowTableModel, a status line under it
 * and a grid of seven buttons, each tied by MakeButton to one of the panel's click signals. Right
 * clicks, header clicks and double clicks on the table are passed on as panel signals too, and
 * width changes the model reports are applied to the table's columns. Keys typed in the table go
 * through the event filter to keyPressed before the table sees them. Selection queries read the
 * table's selection model but check rows against the model's list.
 */
#include "app/resultspanel.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/reportlistview.h"
#include "app/windowlook.h"
#include "extract/extractionrun.h"

using namespace Qt::StringLiterals;

namespace tallowin {

ResultsPanel::ResultsPanel(RowTableModel& results, QWidget* parent)
    : QGroupBox(u"Results"_s, parent), m_results(results) {
    m_table = MakeReportList(
        u"ListView2"_s, &results,
        u"Double-click item to remove it. Move | line to right and out of window to reveal full names."_s);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The panel filters the table's events so that Delete, Space, Home and End reach keyPressed
    // before the table's own key handling.
    m_table->installEventFilter(this);
    m_table->header()->setSectionsClickable(true);
    // Field columns of records come in at this width: thousands of them need no resizing one
    // by one.
    m_table->header()->setDefaultSectionSize(TwipsToPixels(kFieldTwips, m_table));
    connect(m_table, &QWidget::customContextMenuRequested, this, &ResultsPanel::menuAsked);
    connect(m_table->header(), &QHeaderView::sectionClicked, this, &ResultsPanel::columnClicked);
    connect(m_table, &QAbstractItemView::doubleClicked, this, &ResultsPanel::rowDoubleClicked);
    // Widths arrive in twips; applyColumnWidth uses a width the user gave that column before, if
    // there is one, in place of the given width.
    connect(&results, &RowTableModel::columnWidthChanged, m_table,
            [this](int column, int twips) { m_table->applyColumnWidth(column, twips); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    m_status = new QLabel;
    m_status->setObjectName(u"StatusLine"_s);
    layout->addWidget(m_status);
    m_buttons = new QGridLayout;
    layout->addLayout(m_buttons);
    // The three narrowing buttons fill row 0, columns 0 to 2; the four copy and save buttons fill
    // row 1, columns 0 to 3.
    addButton(u"PushButton19"_s, u"Remove Results Containing X"_s, 0, 0,
              &ResultsPanel::removeContainingClicked);
    addButton(u"PushButton20"_s, u"Remove Results Not Containing X"_s, 0, 1,
              &ResultsPanel::removeNotContainingClicked);
    addButton(u"PushButton9"_s, u"Clear List"_s, 0, 2, &ResultsPanel::clearClicked);
    addButton(u"PushButton18"_s, u"Copy Results To Clipboard"_s, 1, 0, &ResultsPanel::copyClicked);
    addButton(u"PushButton6"_s, u"Save Results As Text File"_s, 1, 1,
              &ResultsPanel::saveAsTextClicked);
    addButton(u"PushButton12"_s, u"Save Results As Excel File"_s, 1, 2,
              &ResultsPanel::spreadsheetClicked);
    addButton(u"SaveResultsAsCsv"_s, u"Save Results As CSV File"_s, 1, 3,
              &ResultsPanel::saveAsCsvClicked);
}

void ResultsPanel::addButton(const QString& name, const QString& caption, int row, int column,
                             void (ResultsPanel::*clicked)()) {
    m_buttons->addWidget(MakeButton(this, name, caption, clicked), row, column);
}

std::vector<qsizetype> ResultsPanel::selectedRows() const {
    std::vector<qsizetype> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows()) {
        // A selected row at or past the end of the list is dropped, so every returned row can
        // index the list directly.
        if (index.row() < m_results.list().size()) {
            rows.push_back(index.row());
        }
    }
    // The selection model lists rows in the order they were selected: picking row 5 and then row 2
    // gives {5, 2}, sorted here to {2, 5}.
    std::sort(rows.begin(), rows.end());
    return rows;
}

qsizetype ResultsPanel::firstSelectedRow() const {
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    // First in the selection model's order, which is not always the lowest row.
    return selected.isEmpty() ? -1 : selected.first().row();
}

bool ResultsPanel::hasSelection() const {
    return m_table->selectionModel()->hasSelection();
}

void ResultsPanel::setTableEnabled(bool enabled) {
    m_table->setEnabled(enabled);
}

void ResultsPanel::showStatus(const QString& text) {
    m_status->setText(text);
}

void ResultsPanel::showSortIndicator(int column, Qt::SortOrder order) {
    QHeaderView* header = m_table->header();
    // For column -1 the indicator is only hidden; the column and order it held are left unchanged.
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0) {
        header->setSortIndicator(column, order);
    }
}

void ResultsPanel::popUpMenu(QMenu* menu, const QPoint& at) {
    // `at` is in viewport coordinates, as customContextMenuRequested gives them for a scroll area,
    // so it is mapped from the viewport, not from the table.
    menu->popup(m_table->viewport()->mapToGlobal(at));
}

QList<int> ResultsPanel::columnWidths() const {
    return m_table->leadingColumnWidths();
}

void ResultsPanel::setRememberedColumnWidths(const QList<int>& widths) {
    m_table->setRememberedWidths(widths);
}

QWidgetList ResultsPanel::tabOrder() const {
    // The table comes first, then the focusable widgets of the button grid.
    return QWidgetList{m_table} + FocusableInReadingOrder(m_buttons);
}

bool ResultsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        // Returning true here keeps the key from the table.
        return keyPressed(*static_cast<QKeyEvent*>(event));
    }
    return QGroupBox::eventFilter(watched, event);
}

bool ResultsPanel::keyPressed(const QKeyEvent& event) {
    // Any modifier but the keypad one sends the key on to the table; Delete or Home on the keypad
    // still count here.
    if (event.modifiers() & ~Qt::KeypadModifier) {
        return false;  // Ctrl+A and the other shortcuts are the table's own
    }
    switch (event.key()) {
        case Qt::Key_Delete:
            Q_EMIT removeSelectedAsked();
            return true;
        case Qt::Key_Space:
            Q_EMIT flipChecksAsked();
            return true;
        case Qt::Key_Home:
        case Qt::Key_End: {
            const RowList& rows = m_results.list();
            if (rows.isEmpty()) {
                // On an empty list the key is still taken, so the table does nothing with it.
                return true;
            }
            // Appended rows the view has not been told of have no model index yet; publishing
            // first makes the list's last row reachable. Example: 10 rows published, 15 in the
            // list: End targets row 14, which the view has only after this call.
            m_results.publishPendingRows();
            const int row = event.key() == Qt::Key_Home ? 0 : int(rows.size() - 1);
            const QModelIndex target = m_results.index(row, kFirstColumn);
            m_table->setCurrentIndex(target);
            m_table->scrollTo(target);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace tallowin
