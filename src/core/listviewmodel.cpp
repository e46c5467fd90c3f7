#include "core/listviewmodel.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tallowin {

namespace {

// Above this many separate ranges one reset is cheaper for the views than many removals.
constexpr size_t kMaxRemovalRanges = 64;

}  // namespace

ListViewModel::ListViewModel(QObject* parent)
    : QAbstractTableModel(parent),
      m_textOfRow([this](qsizetype r) { return QStringView(m_rows[size_t(r)].text); }),
      m_resultOfRow([this](qsizetype r) { return QStringView(m_rows[size_t(r)].resultText()); }) {}

QString ListViewModel::cellText(qsizetype index, int column) const {
    const ListRow& r = row(index);
    if (column == 0) {
        return r.text;
    }
    return column == 1 && r.hasSubItem ? r.subItem : QString();
}

void ListViewModel::appendRow(QString text) {
    m_rows.push_back(ListRow{std::move(text), {}, false, true});
    indexLastRow();
    schedulePublish();
}

void ListViewModel::appendRow(QString text, QString subItem) {
    m_rows.push_back(ListRow{std::move(text), std::move(subItem), true, true});
    indexLastRow();
    schedulePublish();
}

bool ListViewModel::appendResult(QStringView text, const QString* path, bool unique) {
    const qsizetype row = size();
    std::uint64_t hash = 0;
    if (unique) {
        ensureResultIndex();
        hash = HashText(text);
        if (m_resultIndex.find(text, hash, m_resultOfRow) >= 0) {
            return false;
        }
    }
    if (path != nullptr) {
        m_rows.push_back(ListRow{*path, text.toString(), true, true});
    } else {
        m_rows.push_back(ListRow{text.toString(), {}, false, true});
    }
    if (m_textIndexValid) {
        m_textIndex.insert(m_rows.back().text, HashText(m_rows.back().text), row, m_textOfRow);
    }
    if (m_resultIndexValid) {
        m_resultIndex.insert(text, unique ? hash : HashText(text), row, m_resultOfRow);
    }
    schedulePublish();
    return true;
}

void ListViewModel::appendSubItem(QString subItem) {
    if (m_rows.empty()) {
        return;
    }
    ListRow& last = m_rows.back();
    const qsizetype lastRow = size() - 1;
    if (m_resultIndexValid) {
        m_resultIndex.erase(last.text, HashText(last.text), lastRow, m_resultOfRow);
    }
    last.subItem = std::move(subItem);
    last.hasSubItem = true;
    if (m_resultIndexValid) {
        m_resultIndex.insert(last.subItem, HashText(last.subItem), lastRow, m_resultOfRow);
    }
    const qsizetype position = size() - 1;
    if (position < m_published) {
        Q_EMIT dataChanged(index(int(position), 0), index(int(position), columnCount() - 1));
    }
}

void ListViewModel::setRowText(qsizetype position, QString text) {
    publishPendingRows();
    m_rows[size_t(position)].text = std::move(text);
    dropIndexes();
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
    dropIndexes();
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
    std::deque<ListRow> kept;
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

void ListViewModel::ensureTextIndex() const {
    if (m_textIndexValid) {
        return;
    }
    m_textIndex.clear();
    for (qsizetype r = 0; r < size(); ++r) {
        m_textIndex.insert(m_rows[size_t(r)].text, HashText(m_rows[size_t(r)].text), r,
                           m_textOfRow);
    }
    m_textIndexValid = true;
}

void ListViewModel::ensureResultIndex() const {
    if (m_resultIndexValid) {
        return;
    }
    m_resultIndex.clear();
    for (qsizetype r = 0; r < size(); ++r) {
        const QString& text = m_rows[size_t(r)].resultText();
        m_resultIndex.insert(text, HashText(text), r, m_resultOfRow);
    }
    m_resultIndexValid = true;
}

bool ListViewModel::containsText(QStringView text) const {
    ensureTextIndex();
    return m_textIndex.find(text, HashText(text), m_textOfRow) >= 0;
}

bool ListViewModel::containsResultText(QStringView text) const {
    ensureResultIndex();
    return m_resultIndex.find(text, HashText(text), m_resultOfRow) >= 0;
}

void ListViewModel::indexLastRow() {
    const qsizetype row = size() - 1;
    const ListRow& r = m_rows.back();
    if (m_textIndexValid) {
        m_textIndex.insert(r.text, HashText(r.text), row, m_textOfRow);
    }
    if (m_resultIndexValid) {
        m_resultIndex.insert(r.resultText(), HashText(r.resultText()), row, m_resultOfRow);
    }
}

void ListViewModel::dropIndexes() {
    m_textIndex.clear();
    m_resultIndex.clear();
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
