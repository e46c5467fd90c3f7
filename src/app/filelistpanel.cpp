/*
 * Builds the "Input Files" group. It holds a report list over the shared file model and a
 * two-column grid of eight buttons, each of which only emits the panel signal it is given. A
 * FileListGestures filter is attached to the list, and its requests are passed on as the panel's
 * own signals. Column widths the model announces are handed to the list.
 */
#include "app/filelistpanel.h"

#include <QGridLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/filelistgestures.h"
#include "app/reportlistview.h"
#include "app/windowlook.h"

using namespace Qt::StringLiterals;

namespace tallowin {

FileListPanel::FileListPanel(RowTableModel& files, const BusyIndicator& busy,
                             const QString& programFolder, QWidget* parent)
    : QGroupBox(u"Input Files"_s, parent) {
    // The object name and the tooltip are the ones the list has always carried.
    m_list = MakeReportList(
        u"ListView1"_s, &files,
        u"Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names."_s);
    m_list->setTextElideMode(Qt::ElideMiddle);  // a long path keeps its file name in view
    m_list->setShowsPaths(true);
    m_list->setEmptyHint(u"Drop files or folders here, or add them with the buttons below."_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    m_buttons = new QGridLayout;
    layout->addLayout(m_buttons);

    addButton(u"PushButton1"_s, u"Add CSV Files"_s, 0, 0, &FileListPanel::addFilesClicked);
    addButton(u"PushButton5"_s, u"Add All CSV Files In Folder"_s, 0, 1,
              &FileListPanel::addFolderClicked);
    addButton(u"PushButton21"_s, u"Load List Of Files From Text File"_s, 1, 0,
              &FileListPanel::loadListClicked);
    addButton(u"PushButton14"_s, u"Clear List"_s, 1, 1, &FileListPanel::clearClicked);
    addButton(u"PushButton3"_s, u"Remove Filenames Containing X"_s, 2, 0,
              &FileListPanel::removeContainingClicked);
    addButton(u"PushButton11"_s, u"Remove Filenames Not Cont. X"_s, 2, 1,
              &FileListPanel::removeNotContainingClicked);
    addButton(u"PushButton22"_s, u"Help"_s, 3, 0, &FileListPanel::contactClicked);
    addButton(u"PushButton23"_s, u"Load Sample/Example Files"_s, 3, 1,
              &FileListPanel::loadSamplesClicked);

    connect(&files, &RowTableModel::columnWidthChanged, m_list,
            [this](int column, int twips) { m_list->applyColumnWidth(column, twips); });
    // The filter is parented to the list, so it is deleted along with it.
    auto* gestures = new FileListGestures(m_list, files, busy, programFolder);
    connect(gestures, &FileListGestures::removeSelectedAsked, this,
            &FileListPanel::removeSelectedAsked);
    connect(gestures, &FileListGestures::pathsDropped, this, &FileListPanel::pathsDropped);
}

void FileListPanel::addButton(const QString& name, const QString& caption, int row, int column,
                              void (FileListPanel::*clicked)()) {
    // A click emits the given signal directly; the panel does no work of its own.
    m_buttons->addWidget(MakeButton(this, name, caption, clicked), row, column);
}

qsizetype FileListPanel::selectedRow() const {
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // Only the first selected row is reported.
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

QList<int> FileListPanel::columnWidths() const {
    return m_list->leadingColumnWidths();
}

void FileListPanel::setRememberedColumnWidths(const QList<int>& widths) {
    m_list->setRememberedWidths(widths);
}

QWidgetList FileListPanel::tabOrder() const {
    // The list comes first, then the buttons row by row, left to right.
    return QWidgetList{m_list} + FocusableInReadingOrder(m_buttons);
}

}  // namespace tallowin
