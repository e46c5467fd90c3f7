#pragma once

#include <QGroupBox>
#include <QWidgetList>
#include <vector>

#include "app/rowtablemodel.h"

class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;

namespace tallowin {

class ReportListView;

// "Results": the results table, the status line under it and the buttons that narrow, copy and
// save the results. It says what the user asked for through its signals; the window does it.
class ResultsPanel final : public QGroupBox {
    Q_OBJECT

public:
    explicit ResultsPanel(RowTableModel& results, QWidget* parent = nullptr);

    // The selected rows, ascending.
    std::vector<qsizetype> selectedRows() const;
    // The row selected first, -1 when none is.
    qsizetype firstSelectedRow() const;
    bool hasSelection() const;
    // The table takes no clicks while a run fills it.
    void setTableEnabled(bool enabled);
    // The line under the table.
    void showStatus(const QString& text);
    // The header shows the column sorted by, A to Z or Z to A; none for column -1.
    void showSortIndicator(int column, Qt::SortOrder order);
    // Shows `menu` at `at`, a point of the table.
    void popUpMenu(QMenu* menu, const QPoint& at);
    // The width (pixels) of every column but the last, and the widths kept from before.
    QList<int> columnWidths() const;
    void setRememberedColumnWidths(const QList<int>& widths);
    // The focusable controls in reading order.
    QWidgetList tabOrder() const;

Q_SIGNALS:
    void removeContainingClicked();
    void removeNotContainingClicked();
    void clearClicked();
    void copyClicked();
    void saveAsTextClicked();
    void saveAsCsvClicked();
    void spreadsheetClicked();
    void rowDoubleClicked();
    // A right click on the table, at that point of it.
    void menuAsked(const QPoint& at);
    void columnClicked(int column);
    // Delete and Space on the table.
    void removeSelectedAsked();
    void flipChecksAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addButton(const QString& name, const QString& caption, int row, int column,
                   void (ResultsPanel::*clicked)());
    // Keys of the table; true when the key was handled.
    bool keyPressed(const QKeyEvent& event);

    RowTableModel& m_results;
    ReportListView* m_table = nullptr;
    QLabel* m_status = nullptr;
    QGridLayout* m_buttons = nullptr;
};

}  // namespace tallowin
