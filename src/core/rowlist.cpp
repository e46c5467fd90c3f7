/*
 * Implements RowList over a RowStore, wrapping every change of rows or columns in observer
 * notifications: the "about to" goes out before the store changes and its partner after. Most row
 * changes first call bringObserversUpToDate, so observers take in pending appends before positions
 * are named. Appends are announced once per batch through m_announceNextAppend. m_changeCount
 * moves on with changes to texts, order or columns, and it also invalidates the one-row cache of
 * parsed record fields. Sorting keeps m_appendOrder, one sequence number per position, which
 * restoreAppendOrder uses to undo the sort and removals keep aligned.
 */
#include "core/rowlist.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "core/csvrecords.h"
#include "core/memorytuning.h"

namespace tallowin {

namespace {

// Above this many separate ranges one reset is cheaper for the views than many removals.
constexpr size_t kMaxRemovalRanges = 64;

}  // namespace

// The counters are mutable, so a const list can be held; the Hold keeps a reference, so the list
// must outlive it.
RowList::Hold::Hold(const RowList& list, Use use) : m_list(list), m_use(use) {
    ++(use == Use::Reading ? m_list.m_readers : m_list.m_fillers);
}

RowList::Hold::~Hold() {
    --(m_use == Use::Reading ? m_list.m_readers : m_list.m_fillers);
}

// Adding an observer twice keeps one entry; either way the next append is announced, so the
// observer hears of rows added after it joined.
void RowList::addObserver(RowListObserver* observer) {
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) {
        m_observers.push_back(observer);
    }
    m_announceNextAppend = true;
}

// Removes every entry of the observer; with none left no announcement is kept pending, since
// nobody would hear it.
void RowList::removeObserver(RowListObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
    if (m_observers.empty()) {
        m_announceNextAppend = false;
    }
}

void RowList::announceAppends() {
    // Cleared before telling, so the rows appended after this one stay unannounced until an
    // observer is brought up to date or calls announceNextAppend.
    m_announceNextAppend = false;
    tellObservers([](RowListObserver& observer) { observer.rowsAppended(); });
}

void RowList::bringObserversUpToDate() {
    tellObservers([](RowListObserver& observer) { observer.bringUpToDate(); });
    // Having just taken in every row, each observer is owed an announcement of the next append;
    // announceNextAppend sets it only when observers exist.
    announceNextAppend();
}

ListRow RowList::row(qsizetype index) const {
    // The sub-item is read only when the row has one; otherwise it stays empty and hasSubItem
    // false.
    const bool two = m_store.hasSubItem(index);
    return ListRow{m_store.cellText(index, kFirstColumn),
                   two ? m_store.cellText(index, kSubItemColumn) : QString(), two,
                   m_store.isChecked(index)};
}

void RowList::appendRow(const QString& text) {
    m_store.appendRow(text);
    rowAppended();
}

void RowList::appendRow(const QString& text, const QString& subItem) {
    m_store.appendRow(text, subItem);
    rowAppended();
}

bool RowList::appendResult(QStringView text, const QString* path, bool unique) {
    // A duplicate the store refuses changes nothing: no change count and no announcement.
    if (!m_store.appendResult(text, path, unique)) {
        return false;
    }
    rowAppended();
    return true;
}

bool RowList::appendResultUtf8(QByteArrayView validUtf8, const QString* path, bool unique) {
    if (!m_store.appendResultUtf8(validUtf8, path, unique)) {
        return false;
    }
    rowAppended();
    return true;
}

void RowList::setRowText(qsizetype position, const QString& text) {
    // Bringing observers up to date first makes `position` name a row they already hold.
    bringObserversUpToDate();
    m_store.setText(position, text);
    ++m_changeCount;
    tellObservers([&](RowListObserver& observer) {
        observer.cellsChanged(position, position, /*checkMarksOnly=*/false);
    });
}

void RowList::setChecked(qsizetype position, bool checked) {
    bringObserversUpToDate();
    // Check marks leave m_changeCount alone; observers learn of it only through cellsChanged with
    // checkMarksOnly.
    m_store.setChecked(position, checked);
    tellObservers([&](RowListObserver& observer) {
        observer.cellsChanged(position, position, /*checkMarksOnly=*/true);
    });
}

void RowList::changeChecks(CheckChange change, const std::vector<qsizetype>* rows) {
    bringObserversUpToDate();
    // first starts at size() and last at -1, so when no given position is in range last < first
    // and nothing is sent. Rows {7, 2, 99} of ten rows change 2 and 7, skip 99, and report 2..7,
    // which includes untouched rows 3..6.
    qsizetype first = size();
    qsizetype last = -1;
    const auto apply = [&](qsizetype row) {
        if (row < 0 || row >= size()) {
            return;
        }
        // Invert reads each row's current mark, so a position given twice is inverted twice.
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
    if (last >= first) {
        tellObservers([&](RowListObserver& observer) {
            observer.cellsChanged(first, last, /*checkMarksOnly=*/true);
        });
    }
}

void RowList::removeRowAt(qsizetype position) {
    removeRowsAt({position});
}

void RowList::removeRowsAt(const std::vector<qsizetype>& ascending) {
    if (ascending.empty()) {
        return;
    }
    bringObserversUpToDate();
    std::vector<std::pair<qsizetype, qsizetype>> ranges;  // first, last
    for (qsizetype position : ascending) {
        // Runs of consecutive positions merge: {2, 3, 4, 9} becomes (2, 4) and (9, 9). This relies
        // on the positions being ascending.
        if (!ranges.empty() && ranges.back().second + 1 == position) {
            ranges.back().second = position;
        } else {
            ranges.emplace_back(position, position);
        }
    }
    ++m_changeCount;
    if (ranges.size() <= kMaxRemovalRanges) {
        // Going from the last range back keeps the positions of the earlier ranges valid while
        // later ones go.
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
            const qsizetype first = it->first;
            const qsizetype last = it->second;
            tellObservers(
                [&](RowListObserver& observer) { observer.aboutToRemoveRows(first, last); });
            m_store.removeRange(first, last - first + 1);
            tellObservers([&](RowListObserver& observer) { observer.removedRows(first, last); });
        }
        // Uses the positions as they were before removal, which is how m_appendOrder is still
        // indexed.
        forgetAppendOrderOf(ascending);
        releaseRemovedMemory(ascending.size());
        return;
    }
    // More than 64 ranges: one reset around a single removeRows call instead of a notification
    // pair per range.
    tellObservers([](RowListObserver& observer) { observer.aboutToReset(); });
    m_store.removeRows(ascending);
    forgetAppendOrderOf(ascending);
    tellObservers([](RowListObserver& observer) { observer.resetDone(); });
    releaseRemovedMemory(ascending.size());
}

void RowList::releaseRemovedMemory(size_t removed) {
    // A few rows removed one at a time leave too little to be worth a pass over the heap.
    constexpr size_t kManyRows = 4096;
    // Gives memory back when the store reports that it released bytes, or when at least 4096 rows
    // went at once.
    if (m_store.releaseUnusedBytes() || removed >= kManyRows) {
        GiveFreeMemoryBack();
    }
}

// Compacts m_appendOrder in one pass, walking the removed positions alongside: [5, 3, 8, 1] with
// {1, 2} removed leaves [5, 1]. Capacity is shrunk once it is more than twice the size.
void RowList::forgetAppendOrderOf(const std::vector<qsizetype>& ascending) {
    if (m_appendOrder.empty()) {
        return;
    }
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
    if (m_appendOrder.capacity() / 2 > m_appendOrder.size()) {
        m_appendOrder.shrink_to_fit();
    }
}

void RowList::sortByColumn(int column, Qt::SortOrder order) {
    bringObserversUpToDate();
    // Before the first sort each row's sequence is its position, and m_nextSequence continues from
    // size() so later appends sort after every row.
    if (m_appendOrder.empty()) {
        m_appendOrder.resize(size_t(size()));
        std::iota(m_appendOrder.begin(), m_appendOrder.end(), quint64(0));
        m_nextSequence = quint64(size());
    }
    const auto count = static_cast<size_t>(size());
    std::vector<QString> keys(count);
    for (qsizetype i = 0; i < size(); ++i) {
        // Keys are case-folded once per row, not at every comparison.
        keys[size_t(i)] = cellText(i, column).toCaseFolded();
    }
    std::vector<qsizetype> positions(count);
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    // Record lists: values that PlainNumberValue reads as numbers compare by value and come before
    // texts, and texts use NaturalCompare. Ascending "10", "b", "9" gives 9, 10, b; descending
    // flips every comparison, so texts then come first.
    if (m_records) {
        std::vector<std::optional<double>> numbers(count);
        for (size_t i = 0; i < count; ++i) {
            numbers[i] = PlainNumberValue(keys[i]);
        }
        // A stable sort keeps rows with equal keys in their current order, which after an earlier
        // sort is that sort's order.
        std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
            const auto& x = numbers[size_t(a)];
            const auto& y = numbers[size_t(b)];
            int compared = 0;
            if (x && y) {
                compared = *x < *y ? -1 : (*y < *x ? 1 : 0);
            } else if (x || y) {
                compared = x ? -1 : 1;  // numbers before texts
            } else {
                compared = NaturalCompare(keys[size_t(a)], keys[size_t(b)]);
            }
            return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
        });
        reorder(std::move(positions));
        return;
    }
    // Other lists compare the folded keys by QString::compare.
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        const int compared = keys[size_t(a)].compare(keys[size_t(b)]);
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });
    reorder(std::move(positions));
}

void RowList::restoreAppendOrder() {
    if (m_appendOrder.empty()) {
        return;
    }
    bringObserversUpToDate();
    std::vector<qsizetype> positions(static_cast<size_t>(size()));
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    // Sequence numbers are unique, so a plain sort gives a single order.
    std::sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        return m_appendOrder[size_t(a)] < m_appendOrder[size_t(b)];
    });
    reorder(std::move(positions));
    // Cleared, so appends stop recording sequences until the next sort.
    m_appendOrder.clear();
}

// order[i] is the old position of the row that moves to i, and m_appendOrder is permuted the same
// way. Both callers make sure it has one entry per row before this runs.
void RowList::reorder(std::vector<qsizetype> order) {
    tellObservers([](RowListObserver& observer) { observer.aboutToReorder(); });
    m_store.permute(order);
    std::vector<quint64> sequence(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sequence[i] = m_appendOrder[size_t(order[i])];
    }
    m_appendOrder.swap(sequence);
    ++m_changeCount;
    tellObservers([](RowListObserver& observer) { observer.reordered(); });
}

void RowList::clearRows() {
    // A reset covers every row, so observers need not be brought up to date first; columns stay as
    // they are.
    tellObservers([](RowListObserver& observer) { observer.aboutToReset(); });
    m_store.clear();
    m_appendOrder = {};
    m_memberExtensions.clear();
    ++m_changeCount;
    tellObservers([](RowListObserver& observer) { observer.resetDone(); });
    // What a reset told them leaves the observers with every row there is.
    announceNextAppend();
    // What the rows' texts and indexes left free in the heap goes back too.
    GiveFreeMemoryBack();
}

void RowList::appendColumn(const QString& caption, int widthTwips) {
    // The new column goes at the end and is announced as an insertion followed by its width.
    const int position = columnTotal();
    tellObservers(
        [&](RowListObserver& observer) { observer.aboutToInsertColumns(position, position); });
    m_columns.push_back({caption, widthTwips});
    ++m_changeCount;
    tellObservers([&](RowListObserver& observer) { observer.insertedColumns(position, position); });
    tellObservers([&](RowListObserver& observer) { observer.columnResized(position, widthTwips); });
}

void RowList::setColumnCaption(int position, const QString& caption) {
    // The position must be a valid column. A caption change moves m_changeCount; a width change
    // below does not.
    m_columns[size_t(position)].caption = caption;
    ++m_changeCount;
    tellObservers([&](RowListObserver& observer) { observer.columnCaptionChanged(position); });
}

void RowList::setColumnWidth(int position, int widthTwips) {
    m_columns[size_t(position)].widthTwips = widthTwips;
    tellObservers([&](RowListObserver& observer) { observer.columnResized(position, widthTwips); });
}

void RowList::beginRecordColumns(bool showSourceFilename, const QString& sourceCaption,
                                 int sourceWidthTwips) {
    // clearColumns ends any earlier layout. The source column is added here, and field columns are
    // later inserted before it at position m_fieldColumns.
    clearColumns();
    m_records = true;
    m_fieldColumns = 0;
    m_fieldsRow = -1;
    if (showSourceFilename) {
        appendColumn(sourceCaption, sourceWidthTwips);
    }
}

void RowList::addFieldColumns(const QStringList& names, int widthTwips) {
    if (names.isEmpty()) {
        return;
    }
    // With the source column at 0 and no fields yet, names {"a", "b"} go to 0 and 1, and the
    // source column moves to 2.
    const int first = m_fieldColumns;
    const int last = first + int(names.size()) - 1;
    bringObserversUpToDate();
    tellObservers([&](RowListObserver& observer) { observer.aboutToInsertColumns(first, last); });
    std::vector<ListColumn> added;
    added.reserve(size_t(names.size()));
    for (const QString& name : names) {
        added.push_back(ListColumn{name, widthTwips});
    }
    m_columns.insert(m_columns.begin() + first, added.begin(), added.end());
    m_fieldColumns += int(names.size());
    ++m_changeCount;
    tellObservers([&](RowListObserver& observer) { observer.insertedColumns(first, last); });
    for (int column = first; column <= last; ++column) {
        tellObservers(
            [&](RowListObserver& observer) { observer.columnResized(column, widthTwips); });
    }
}

int RowList::fieldColumnNamed(const QString& name) const {
    // Only field columns are searched, so the source caption never matches, and a list without
    // records answers -1.
    for (int k = 0; k < fieldColumnTotal(); ++k) {
        if (m_columns[size_t(k)].caption == name) {
            return k;
        }
    }
    return -1;
}

QStringList RowList::recordFields(qsizetype index) const {
    return SplitCsvFields(m_store.resultText(index), u',');
}

const QStringList& RowList::cachedFields(qsizetype index) const {
    // One row is cached. It is parsed again for another row or after any change, so the reference
    // returned stays valid only until the next call for a different row.
    if (m_fieldsRow != index || m_fieldsChange != m_changeCount) {
        m_fields = recordFields(index);
        m_fieldsRow = index;
        m_fieldsChange = m_changeCount;
    }
    return m_fields;
}

QString RowList::recordCell(qsizetype index, int column) const {
    // A column at or past m_fieldColumns is the source filename in the first stored cell, and a
    // field the record lacks gives an empty string through value().
    if (column >= m_fieldColumns) {
        return m_store.cellText(index, kFirstColumn);
    }
    return cachedFields(index).value(column);
}

QStringView RowList::cellTextInto(qsizetype index, int column, QString& buffer) const {
    if (!m_records) {
        return m_store.cellTextInto(index, column, buffer);
    }
    if (column >= m_fieldColumns) {
        return m_store.cellTextInto(index, kFirstColumn, buffer);
    }
    // A field's view points into m_fields, not into `buffer`, so parsing another row's fields
    // invalidates it.
    const QStringList& fields = cachedFields(index);
    return column < fields.size() ? QStringView(fields[column]) : QStringView();
}

QByteArrayView RowList::cellUtf8(qsizetype index, int column) const {
    if (!m_records || column >= m_fieldColumns) {
        return m_store.cellUtf8(index, m_records ? kFirstColumn : column);
    }
    // The bytes live in m_fieldUtf8 and are overwritten by the next record field asked for here.
    m_fieldUtf8 = cachedFields(index).value(column).toUtf8();
    return m_fieldUtf8;
}

bool RowList::cellHasLoneSurrogates(qsizetype index, int column) const {
    if (!m_records || column >= m_fieldColumns) {
        return m_store.cellHasLoneSurrogates(index, m_records ? kFirstColumn : column);
    }
    // A field holds a lone surrogate exactly when its UTF-16 is not valid.
    return !QStringView(cachedFields(index).value(column)).isValidUtf16();
}

void RowList::clearColumns() {
    // The layout flags are reset even when there are no columns; otherwise every column goes in
    // one notification pair.
    m_records = false;
    m_fieldColumns = 0;
    m_fieldsRow = -1;
    if (m_columns.empty()) {
        return;
    }
    bringObserversUpToDate();
    const int last = columnTotal() - 1;
    tellObservers([&](RowListObserver& observer) { observer.aboutToRemoveColumns(0, last); });
    m_columns.clear();
    ++m_changeCount;
    tellObservers([&](RowListObserver& observer) { observer.removedColumns(0, last); });
}

}  // namespace tallowin
