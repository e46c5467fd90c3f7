#include "core/listviewmodel.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tallowin {

namespace {

void AddToIndex(QHash<QString, int>& index, const QString& key) {
    ++index[key];
}

void RemoveFromIndex(QHash<QString, int>& index, const QString& key) {
    auto it = index.find(key);
    if (it != index.end() && --it.value() <= 0) {
        index.erase(it);
    }
}

// Above this many separate ranges one reset is cheaper for the views than many removals.
constexpr size_t kMaxRemovalRanges = 64;

}  // namespace

ListViewModel::ListViewModel(QObject* parent) : QAbstractTableModel(parent) {}

QString ListViewModel::cellText(qsizetype index, int column) const {
    const ListRow& r = row(index);
    if (column == 0) {
        return r.text;
    }
    return column == 1 && r.hasSubItem ? r.subItem : QString();
}

void ListViewModel::appendRow(QString text) {
    m_rows.push_back(ListRow{std::move(text), {}, false, true});
    indexRow(m_rows.back());
    schedulePublish();
}

void ListViewModel::appendRow(QString text, QString subItem) {
    m_rows.push_back(ListRow{std::move(text), std::move(subItem), true, true});
    indexRow(m_rows.back());
    schedulePublish();
}

void ListViewModel::appendSubItem(QString subItem) {
    if (m_rows.empty()) {
        return;
    }
    ListRow& last = m_rows.back();
    unindexRow(last);
    last.subItem = std::move(subItem);
    last.hasSubItem = true;
    indexRow(last);
    const qsizetype position = size() - 1;
    if (position < m_published) {
        Q_EMIT dataChanged(index(int(position), 0), index(int(position), columnCount() - 1));
    }
}

void ListViewModel::setRowText(qsizetype position, QString text) {
    publishPendingRows();
    ListRow& r = m_rows[size_t(position)];
    unindexRow(r);
    r.text = std::move(text);
    indexRow(r);
    Q_EMIT dataChanged(index(int(position), 0), index(int(position), 0));
}

void ListViewModel::setChecked(qsizetype position, bool checked) {
    publishPendingRows();
    m_rows[size_t(position)].checked = checked;
    Q_EMIT dataChanged(index(int(position), 0), index(int(position), 0), {Qt::CheckStateRole});
}

void ListViewModel::removeRowAt(qsizetype position) {
    removeRowsAt({position});
}

void ListViewModel::removeRowsAt(const std::vector<qsizetype>& ascending) {
    if (ascending.empty()) {
        return;
    }
    publishPendingRows();
    for (qsizetype position : ascending) {
        unindexRow(m_rows[size_t(position)]);
    }
    std::vector<std::pair<qsizetype, qsizetype>> ranges;  // first, last
    for (qsizetype position : ascending) {
        if (!ranges.empty() && ranges.back().second + 1 == position) {
            ranges.back().second = position;
        } else {
            ranges.emplace_back(position, position);
        }
    }
    if (ranges.size() <= kMaxRemovalRanges) {
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
            beginRemoveRows({}, int(it->first), int(it->second));
            m_rows.erase(m_rows.begin() + it->first, m_rows.begin() + it->second + 1);
            m_published = size();
            endRemoveRows();
        }
        return;
    }
    beginResetModel();
    std::vector<ListRow> kept;
    kept.reserve(m_rows.size() - ascending.size());
    size_t next = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (next < ascending.size() && size_t(ascending[next]) == i) {
            ++next;
            continue;
        }
        kept.push_back(std::move(m_rows[i]));
    }
    m_rows = std::move(kept);
    m_published = size();
    endResetModel();
}

void ListViewModel::clearRows() {
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_published = 0;
    dropIndexes();
    endResetModel();
}

void ListViewModel::appendColumn(const QString& caption, int widthTwips) {
    const int position = columnTotal();
    beginInsertColumns({}, position, position);
    m_columns.push_back({caption, widthTwips});
    endInsertColumns();
    Q_EMIT columnWidthChanged(position, widthTwips);
}

void ListViewModel::setColumnCaption(int position, const QString& caption) {
    m_columns[size_t(position)].caption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, position, position);
}

void ListViewModel::setColumnWidth(int position, int widthTwips) {
    m_columns[size_t(position)].widthTwips = widthTwips;
    Q_EMIT columnWidthChanged(position, widthTwips);
}

void ListViewModel::clearColumns() {
    if (m_columns.empty()) {
        return;
    }
    publishPendingRows();
    beginRemoveColumns({}, 0, columnTotal() - 1);
    m_columns.clear();
    endRemoveColumns();
}

bool ListViewModel::containsText(const QString& text) const {
    if (!m_textIndexValid) {
        m_textIndex.clear();
        m_textIndex.reserve(qsizetype(m_rows.size()));
        for (const ListRow& r : m_rows) {
            AddToIndex(m_textIndex, r.text);
        }
        m_textIndexValid = true;
    }
    return m_textIndex.contains(text);
}

bool ListViewModel::containsResultText(const QString& text) const {
    if (!m_resultIndexValid) {
        m_resultIndex.clear();
        m_resultIndex.reserve(qsizetype(m_rows.size()));
        for (const ListRow& r : m_rows) {
            AddToIndex(m_resultIndex, r.resultText());
        }
        m_resultIndexValid = true;
    }
    return m_resultIndex.contains(text);
}

void ListViewModel::indexRow(const ListRow& r) {
    if (m_textIndexValid) {
        AddToIndex(m_textIndex, r.text);
    }
    if (m_resultIndexValid) {
        AddToIndex(m_resultIndex, r.resultText());
    }
}

void ListViewModel::unindexRow(const ListRow& r) {
    if (m_textIndexValid) {
        RemoveFromIndex(m_textIndex, r.text);
    }
    if (m_resultIndexValid) {
        RemoveFromIndex(m_resultIndex, r.resultText());
    }
}

void ListViewModel::dropIndexes() {
    m_textIndex = {};
    m_resultIndex = {};
    m_textIndexValid = false;
    m_resultIndexValid = false;
}

void ListViewModel::schedulePublish() {
    if (m_publishScheduled || QCoreApplication::instance() == nullptr) {
        return;
    }
    m_publishScheduled = true;
    QMetaObject::invokeMethod(this, &ListViewModel::publishPendingRows, Qt::QueuedConnection);
}

void ListViewModel::publishPendingRows() {
    m_publishScheduled = false;
    if (m_published >= size()) {
        return;
    }
    beginInsertRows({}, int(m_published), int(size() - 1));
    m_published = size();
    endInsertRows();
}

int ListViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_published);
}

int ListViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnTotal();
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_published) {
        return {};
    }
    const ListRow& r = row(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::EditRole:
            return cellText(index.row(), index.column());
        case Qt::CheckStateRole:
            if (m_checkable && index.column() == 0) {
                return r.checked ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        default:
            return {};
    }
}

bool ListViewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || !m_checkable || index.column() != 0) {
        return false;
    }
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnTotal()) {
        return column(section).caption;
    }
    return {};
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (m_checkable && index.isValid() && index.column() == 0) {
        result |= Qt::ItemIsUserCheckable;
    }
    return result;
}

}  // namespace tallowin
