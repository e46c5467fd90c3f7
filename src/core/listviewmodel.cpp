/*
 * Implements a Qt table model over a RowStore: appends go into the store at once but reach views
 * only when publishPendingRows runs, queued once per event-loop turn by schedulePublish. rowCount
 * and data expose just the first m_published rows, so methods that change, check, sort or remove
 * rows publish the pending ones first, keeping views and store in step. Sorting records each row's
 * append sequence in m_appendOrder, filled on the first sort, so restoreAppendOrder can put rows
 * back; removals trim and resets clear it along with the store. Hold objects count the readers and
 * fillers that inUse and isBeingRead report.
 */
#include "core/listviewmodel.h"

#include <algorithm>
#include <numeric>

#include <QCoreApplication>
#include <QMetaObject>

#include "core/memorytuning.h"

namespace tallowin {

namespace {

// Above this many separate ranges one reset is cheaper for the views than many removals.
constexpr size_t kMaxRemovalRanges = 64;

}  // namespace

ListViewModel::ListViewModel(QObject* parent) : QAbstractTableModel(parent) {}

ListViewModel::Hold::Hold(const ListViewModel& list, Use use) : m_list(list), m_use(use) {
    // The counters are mutable so a const list can be held; the destructor decrements the same
    // counter, chosen from the stored m_use.
    ++(use == Use::Reading ? m_list.m_readers : m_list.m_fillers);
}

ListViewModel::Hold::~Hold() {
    --(m_use == Use::Reading ? m_list.m_readers : m_list.m_fillers);
}

ListRow ListViewModel::row(qsizetype index) const {
    // The sub-item text is only built for rows that have one.
    const bool two = m_store.hasSubItem(index);
    return ListRow{m_store.cellText(index, kFirstColumn),
                   two ? m_store.cellText(index, kSubItemColumn) : QString(), two,
                   m_store.isChecked(index)};
}

void ListViewModel::appendRow(const QString& text) {
    m_store.appendRow(text);
    schedulePublish();
}

void ListViewModel::appendRow(const QString& text, const QString& subItem) {
    m_store.appendRow(text, subItem);
    schedulePublish();
}

bool ListViewModel::appendResult(QStringView text, const QString* path, bool unique) {
    if (!m_store.appendResult(text, path, unique)) {
        return false;
    }
    schedulePublish();
    return true;
}

bool ListViewModel::appendResultUtf8(QByteArrayView validUtf8, const QString* path, bool unique) {
    if (!m_store.appendResultUtf8(validUtf8, path, unique)) {
        return false;
    }
    schedulePublish();
    return true;
}

void ListViewModel::setRowText(qsizetype position, const QString& text) {
    // Publishing first makes the row one views know of, so the index passed to dataChanged is
    // valid for it.
    publishPendingRows();
    m_store.setText(position, text);
    Q_EMIT dataChanged(index(int(position), kFirstColumn), index(int(position), kFirstColumn));
}

void ListViewModel::setChecked(qsizetype position, bool checked) {
    publishPendingRows();
    m_store.setChecked(position, checked);
    Q_EMIT dataChanged(index(int(position), kFirstColumn), index(int(position), kFirstColumn),
                       {Qt::CheckStateRole});
}

void ListViewModel::changeChecks(CheckChange change, const std::vector<qsizetype>* rows) {
    publishPendingRows();
    // first starts at size and last at -1, so when no position is in range last < first and no
    // signal goes out.
    qsizetype first = size();
    qsizetype last = -1;
    const auto apply = [&](qsizetype row) {
        // Positions outside the rows are skipped without error.
        if (row < 0 || row >= size()) {
            return;
        }
        const bool checked = change == CheckChange::Check     ? true
                             : change == CheckChange::Uncheck ? false
                                                              : !m_store.isChecked(row);
        m_store.setChecked(row, checked);
        first = qMin(first, row);
        last = qMax(last, row);
    };
    if (rows == nullptr) {
        for (qsizetype row = 0; row < size(); ++row) {
            apply(row);
        }
    } else {
        for (const qsizetype row : *rows) {
            apply(row);
        }
    }
    // One signal spans the lowest to the highest changed row, including any unchanged rows between
    // them.
    if (last >= first) {
        Q_EMIT dataChanged(index(int(first), kFirstColumn), index(int(last), kFirstColumn),
                           {Qt::CheckStateRole});
    }
}

void ListViewModel::removeRowAt(qsizetype position) {
    removeRowsAt({position});
}

void ListViewModel::removeRowsAt(const std::vector<qsizetype>& ascending) {
    if (ascending.empty()) {
        return;
    }
    publishPendingRows();
    // Positions must be ascending; consecutive ones merge, so {2, 3, 4, 9} gives the ranges (2, 4)
    // and (9, 9).
    std::vector<std::pair<qsizetype, qsizetype>> ranges;  // first, last
    for (qsizetype position : ascending) {
        if (!ranges.empty() && ranges.back().second + 1 == position) {
            ranges.back().second = position;
        } else {
            ranges.emplace_back(position, position);
        }
    }
    if (ranges.size() <= kMaxRemovalRanges) {
        // Removing from the last range back keeps the earlier positions valid: taking out row 9
        // leaves rows 2 to 4 where they were.
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
            beginRemoveRows({}, int(it->first), int(it->second));
            m_store.removeRange(it->first, it->second - it->first + 1);
            // Every row was published above, so the published count follows the store's size
            // exactly.
            m_published = size();
            endRemoveRows();
        }
        forgetAppendOrderOf(ascending);
        releaseRemovedMemory(ascending.size());
        return;
    }
    // With more than 64 ranges the rows go in one store call and views are told by a reset
    // instead.
    beginResetModel();
    m_store.removeRows(ascending);
    m_published = size();
    forgetAppendOrderOf(ascending);
    endResetModel();
    releaseRemovedMemory(ascending.size());
}

void ListViewModel::releaseRemovedMemory(size_t removed) {
    // A few rows removed one at a time leave too little to be worth a pass over the heap.
    constexpr size_t kManyRows = 4096;
    // Memory goes back when the store released bytes, or when at least 4096 rows went even if it
    // released none.
    if (m_store.releaseUnusedBytes() || removed >= kManyRows) {
        GiveFreeMemoryBack();
    }
}

void ListViewModel::forgetAppendOrderOf(const std::vector<qsizetype>& ascending) {
    if (m_appendOrder.empty()) {
        return;
    }
    // Compacts in place, skipping entries at removed positions and walking both lists together,
    // which needs `ascending` sorted: [10, 11, 12, 13] with {1, 3} removed becomes [10, 12].
    qsizetype kept = 0;
    size_t next = 0;
    for (qsizetype i = 0; i < qsizetype(m_appendOrder.size()); ++i) {
        if (next < ascending.size() && ascending[next] == i) {
            ++next;
            continue;
        }
        m_appendOrder[size_t(kept++)] = m_appendOrder[size_t(i)];
    }
    m_appendOrder.resize(size_t(kept));
    // Capacity is trimmed once more than half of it is unused.
    if (m_appendOrder.capacity() / 2 > m_appendOrder.size()) {
        m_appendOrder.shrink_to_fit();
    }
}

void ListViewModel::sortByColumn(int column, Qt::SortOrder order) {
    publishPendingRows();
    // On the first sort each row's sequence is its current position, and later appends continue
    // from size, so they come after every existing row.
    if (m_appendOrder.empty()) {
        m_appendOrder.resize(size_t(size()));
        std::iota(m_appendOrder.begin(), m_appendOrder.end(), quint64(0));
        m_nextSequence = quint64(size());
    }
    const auto count = static_cast<size_t>(size());
    // Case-folded keys are built once per row instead of in every comparison.
    std::vector<QString> keys(count);
    for (qsizetype i = 0; i < size(); ++i) {
        keys[size_t(i)] = cellText(i, column).toCaseFolded();
    }
    std::vector<qsizetype> positions(count);
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    // The stable sort keeps rows with equal keys in their current order; descending order flips
    // the comparison rather than reversing the result, so ties keep that order too.
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        const int compared = keys[size_t(a)].compare(keys[size_t(b)]);
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });
    // positions[i] is the old position of the row that moves to position i.
    reorder(std::move(positions));
}

void ListViewModel::restoreAppendOrder() {
    if (m_appendOrder.empty()) {
        return;
    }
    publishPendingRows();
    std::vector<qsizetype> positions(static_cast<size_t>(size()));
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    // Sequence numbers are all distinct, so an unstable sort gives one order.
    std::sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        return m_appendOrder[size_t(a)] < m_appendOrder[size_t(b)];
    });
    reorder(std::move(positions));
    // Empty means positions are the append order again, and schedulePublish stops recording
    // sequences.
    m_appendOrder.clear();
}

void ListViewModel::reorder(std::vector<qsizetype> order) {
    Q_EMIT layoutAboutToBeChanged();
    // The store and the sequence list are permuted with the same order so each row keeps its
    // sequence number.
    m_store.permute(order);
    std::vector<quint64> sequence(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sequence[i] = m_appendOrder[size_t(order[i])];
    }
    m_appendOrder.swap(sequence);
    Q_EMIT layoutChanged();
}

void ListViewModel::clearRows() {
    beginResetModel();
    m_store.clear();
    // Assigning an empty vector also gives up its capacity, which clear would keep.
    m_appendOrder = {};
    m_published = 0;
    // Member extensions are keyed by row text, so they go with the rows.
    m_memberExtensions.clear();
    endResetModel();
    // What the rows' texts and indexes left free in the heap goes back too.
    GiveFreeMemoryBack();
}

void ListViewModel::appendColumn(const QString& caption, int widthTwips) {
    // The new column goes after the last one.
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

void ListViewModel::schedulePublish() {
    // Only sorted rows carry their append order; until a sort it is their position.
    if (!m_appendOrder.empty()) {
        // Keeps one sequence per row while sorted, so m_appendOrder stays the same length as the
        // store.
        m_appendOrder.push_back(m_nextSequence++);
    }
    // One queued call serves every append until it runs; without an application instance nothing
    // is queued and rows wait for a method that publishes them.
    if (m_publishScheduled || QCoreApplication::instance() == nullptr) {
        return;
    }
    m_publishScheduled = true;
    // Queued, so it runs on a later turn of the event loop after the current batch of appends.
    QMetaObject::invokeMethod(this, &ListViewModel::publishPendingRows, Qt::QueuedConnection);
}

void ListViewModel::publishPendingRows() {
    // Cleared first so appends made after this point schedule a new publish.
    m_publishScheduled = false;
    if (m_published >= size()) {
        return;
    }
    // One insertion covers every row appended since the last publish.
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
    // Rows in the store that views have not been told of yet return nothing.
    if (!index.isValid() || index.row() >= m_published) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::EditRole:
            return cellText(index.row(), index.column());
        case Qt::CheckStateRole:
            // Only the first column of a checkable list carries a check state.
            if (m_checkable && index.column() == 0) {
                return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        default:
            return {};
    }
}

bool ListViewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // A click on a check box while the rows are being read changes nothing.
    if (!index.isValid() || role != Qt::CheckStateRole || !m_checkable || index.column() != 0 ||
        isBeingRead()) {
        return false;
    }
    // Any check state other than Qt::Checked, including partial, unchecks the row.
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
    // Only the first column of valid indexes becomes user-checkable, matching what data reports.
    if (m_checkable && index.isValid() && index.column() == 0) {
        result |= Qt::ItemIsUserCheckable;
    }
    return result;
}

}  // namespace tallowin
