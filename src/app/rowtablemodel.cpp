/*
 * Turns the calls of a RowList observer into the signals of a Qt table model. Appends are batched:
 * rowsAppended queues one publishPendingRows on the event loop, and m_published counts the rows
 * views have been told of, the only rows rowCount and data expose. Removals, resets, reorders,
 * cell and column changes are passed on as they come, each begin call from an about-to call ended
 * by the matching done call. After a removal or reset m_published follows the list's size.
 */
#include "app/rowtablemodel.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tallowin {

// The rows the list holds already are the view's from the start.
RowTableModel::RowTableModel(RowList& list, QObject* parent)
    : QAbstractTableModel(parent), m_list(list), m_published(list.size()) {
    // The destructor takes this registration back, so the list stops calling the model once it is
    // gone.
    m_list.addObserver(this);
}

RowTableModel::~RowTableModel() {
    m_list.removeObserver(this);
}

void RowTableModel::rowsAppended() {
    // A publish already queued covers every row appended since, so one call is queued per batch.
    // Without an application object no event loop could deliver the queued call, so appended rows
    // wait until publishPendingRows is called directly.
    if (m_publishScheduled || QCoreApplication::instance() == nullptr) {
        return;
    }
    m_publishScheduled = true;
    QMetaObject::invokeMethod(this, &RowTableModel::publishPendingRows, Qt::QueuedConnection);
}

void RowTableModel::publishPendingRows() {
    // Cleared first, so a row appended after this call queues a new publish.
    m_publishScheduled = false;
    m_list.announceNextAppend();
    if (m_published >= m_list.size()) {
        return;
    }
    // Example: 100 rows published, 250 in the list: rows 100 to 249 are announced in one insertion
    // and m_published becomes 250 before endInsertRows, so views recount 250 rows.
    beginInsertRows({}, int(m_published), int(m_list.size() - 1));
    m_published = m_list.size();
    endInsertRows();
}

void RowTableModel::aboutToRemoveRows(qsizetype first, qsizetype last) {
    beginRemoveRows({}, int(first), int(last));
}

void RowTableModel::removedRows(qsizetype, qsizetype) {
    m_published = m_list.size();
    endRemoveRows();
}

void RowTableModel::resetDone() {
    // A reset has views read everything again, so every row of the list becomes theirs without an
    // insertion.
    m_published = m_list.size();
    endResetModel();
}

void RowTableModel::cellsChanged(qsizetype first, qsizetype last, bool checkMarksOnly) {
    // Both corners lie in column 0, where the check boxes are; with checkMarksOnly the role list
    // tells views only the check state changed.
    const QModelIndex from = index(int(first), kFirstColumn);
    const QModelIndex to = index(int(last), kFirstColumn);
    if (checkMarksOnly) {
        Q_EMIT dataChanged(from, to, {Qt::CheckStateRole});
    } else {
        Q_EMIT dataChanged(from, to);
    }
}

void RowTableModel::aboutToInsertColumns(int first, int last) {
    beginInsertColumns({}, first, last);
}

void RowTableModel::insertedColumns(int, int) {
    endInsertColumns();
}

void RowTableModel::aboutToRemoveColumns(int first, int last) {
    beginRemoveColumns({}, first, last);
}

void RowTableModel::removedColumns(int, int) {
    endRemoveColumns();
}

void RowTableModel::columnCaptionChanged(int column) {
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void RowTableModel::columnResized(int column, int widthTwips) {
    Q_EMIT columnWidthChanged(column, widthTwips);
}

int RowTableModel::rowCount(const QModelIndex& parent) const {
    // Rows past m_published are in the list but hidden from views until published.
    return parent.isValid() ? 0 : int(m_published);
}

int RowTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_list.columnTotal();
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
    // Also guards rows appended but not yet published, which views must not read.
    if (!index.isValid() || index.row() >= m_published) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::EditRole:
            return m_list.cellText(index.row(), index.column());
        case Qt::CheckStateRole:
            // Check states exist only in column 0, and only once setCheckable(true) was called.
            if (m_checkable && index.column() == 0) {
                return m_list.isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        default:
            return {};
    }
}

bool RowTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // A click on a check box while the rows are being read changes nothing.
    if (!index.isValid() || role != Qt::CheckStateRole || !m_checkable || index.column() != 0 ||
        m_list.isBeingRead()) {
        return false;
    }
    // Only Qt::Checked sets the mark; a partly checked value clears it.
    m_list.setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_list.columnTotal()) {
        return m_list.column(section).caption;
    }
    return {};
}

Qt::ItemFlags RowTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (m_checkable && index.isValid() && index.column() == 0) {
        result |= Qt::ItemIsUserCheckable;
    }
    return result;
}

}  // namespace tallowin
