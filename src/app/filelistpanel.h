#pragma once

#include <QGroupBox>
#include <QWidgetList>

#include "app/rowtablemodel.h"
#include "platform/roles.h"

class QGridLayout;

namespace tallowin {

class ReportListView;

// "Input Files": the list of files to read, its buttons and its gestures (drop, Delete,
// double-click, dragging a row up or down). It says what the user asked for through its
// signals; the window does it.
class FileListPanel final : public QGroupBox {
    Q_OBJECT

public:
    // Shows `files`; rows are dragged up and down in it unless `busy` shows the busy pointer.
    FileListPanel(RowTableModel& files, const BusyIndicator& busy, const QString& programFolder,
                  QWidget* parent = nullptr);

    // The row selected, -1 when none is.
    qsizetype selectedRow() const;
    // The width (pixels) of every column but the last, and the widths kept from before.
    QList<int> columnWidths() const;
    void setRememberedColumnWidths(const QList<int>& widths);
    // The focusable controls in reading order.
    QWidgetList tabOrder() const;

Q_SIGNALS:
    void addFilesClicked();
    void addFolderClicked();
    void loadListClicked();
    void clearClicked();
    void removeContainingClicked();
    void removeNotContainingClicked();
    void loadSamplesClicked();
    void contactClicked();
    // A double click or Delete on the list.
    void removeSelectedAsked();
    void pathsDropped(const QStringList& paths);

private:
    void addButton(const QString& name, const QString& caption, int row, int column,
                   void (FileListPanel::*clicked)());

    ReportListView* m_list = nullptr;
    QGridLayout* m_buttons = nullptr;
};

}  // namespace tallowin
