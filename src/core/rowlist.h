#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <vector>

#include "core/rowstore.h"

namespace tallowin {

// A copy of one row of a list in report view: its own text (column 1), at most one
// sub-item (column 2) and its check mark.
struct ListRow {
    QString text;
    QString subItem;
    bool hasSubItem = false;
    bool checked = true;

    // The extracted text of a result row: the sub-item in the two-column layout,
    // the row's own text otherwise.
    const QString& resultText() const { return hasSubItem ? subItem : text; }
};

struct ListColumn {
    QString caption;
    int widthTwips = 0;
};

// Hears what happens to a RowList, in the order a view must follow it: each "about to" comes
// before the list changes and its partner after. Rows and columns are 0-based positions; a
// range names its first and last position. Every notification does nothing unless overridden.
class RowListObserver {
public:
    // Sent before every change that names rows or moves them, and before columns are removed:
    // whatever the observer keeps of the rows (rows appended since it last looked) is to be
    // made current now. Appends, a reset and a column's caption or width come without it.
    virtual void bringUpToDate() {}
    // Rows were appended. Sent at the first append after an observer was added, brought up to
    // date, reset or called RowList::announceNextAppend(), not at each row: the new rows are
    // those past what the observer has taken in.
    virtual void rowsAppended() {}

    virtual void aboutToRemoveRows(qsizetype /*first*/, qsizetype /*last*/) {}
    virtual void removedRows(qsizetype /*first*/, qsizetype /*last*/) {}
    // Every row may have gone or changed place.
    virtual void aboutToReset() {}
    virtual void resetDone() {}
    // The same rows in a new order.
    virtual void aboutToReorder() {}
    virtual void reordered() {}
    // The first column of rows first..last changed: their text, or only their check marks.
    virtual void cellsChanged(qsizetype /*first*/, qsizetype /*last*/, bool /*checkMarksOnly*/) {}

    virtual void aboutToInsertColumns(int /*first*/, int /*last*/) {}
    virtual void insertedColumns(int /*first*/, int /*last*/) {}
    virtual void aboutToRemoveColumns(int /*first*/, int /*last*/) {}
    virtual void removedColumns(int /*first*/, int /*last*/) {}
    virtual void columnCaptionChanged(int /*column*/) {}
    virtual void columnResized(int /*column*/, int /*widthTwips*/) {}

protected:
    RowListObserver() = default;
    RowListObserver(const RowListObserver&) = default;
    RowListObserver& operator=(const RowListObserver&) = default;
    ~RowListObserver() = default;
};

// The rows and columns of a list in report view (the input file list and the results table).
// Views follow it as observers; appending millions of rows costs them one notification per
// batch, everything else is told as it happens.
class RowList final {
public:
    RowList() = default;
    RowList(const RowList&) = delete;
    RowList& operator=(const RowList&) = delete;

    // An operation that reads the rows, or fills them, across yields to the event loop holds
    // the list for as long as it runs. The commands that would change the rows meanwhile ask
    // inUse() and are refused; a click on a check box is refused while the rows are read.
    enum class Use { Reading, Filling };
    class Hold {
    public:
        Hold(const RowList& list, Use use);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        const RowList& m_list;
        Use m_use;
    };
    bool inUse() const { return m_readers + m_fillers > 0; }
    // Check marks may change while rows are being filled in, not while they are being read.
    bool isBeingRead() const { return m_readers > 0; }

    // Observers are told of every change until they are removed; an observer is removed before
    // it goes, the list outlives them.
    void addObserver(RowListObserver* observer);
    void removeObserver(RowListObserver* observer);
    // An observer that has taken in every row appended so far asks to hear of the next append.
    void announceNextAppend() { m_announceNextAppend = !m_observers.empty(); }

    // Moves on at every change of the rows, their texts or order, and of the columns or their
    // captions; not when check marks or column widths change. Two equal counts mean the table
    // reads the same apart from those.
    quint64 changeCount() const { return m_changeCount; }

    // Rows: 0-based positions. Texts are made on request.
    qsizetype size() const { return m_store.size(); }
    bool isEmpty() const { return m_store.size() == 0; }
    ListRow row(qsizetype index) const;
    QString text(qsizetype index) const { return m_store.cellText(index, kFirstColumn); }
    // The first column of every row, in order.
    QStringList rowTexts() const {
        QStringList texts;
        texts.reserve(size());
        for (qsizetype i = 0; i < size(); ++i) {
            texts.append(text(i));
        }
        return texts;
    }
    // Text of column `column` of a row (kFirstColumn or kSubItemColumn; with records, any
    // column).
    QString cellText(qsizetype index, int column) const {
        return m_records ? recordCell(index, column) : m_store.cellText(index, column);
    }
    // The same decoded into `buffer` (its storage reused); valid until the buffer or the rows
    // change, or another row's record field is asked for.
    QStringView cellTextInto(qsizetype index, int column, QString& buffer) const;
    // The extracted text of a result row: the sub-item in the two-column layout, the row's
    // own text otherwise.
    QString resultText(qsizetype index) const { return m_store.resultText(index); }
    bool isChecked(qsizetype index) const { return m_store.isChecked(index); }
    bool hasSubItem(qsizetype index) const { return m_store.hasSubItem(index); }
    int subItemCount(qsizetype index) const { return hasSubItem(index) ? 1 : 0; }
    // A cell's length in UTF-16 units, without making its text.
    qsizetype cellLength(qsizetype index, int column) const {
        return m_records ? recordCell(index, column).size() : m_store.cellLength(index, column);
    }
    // A cell's text as UTF-8, the bytes of cellText(index, column).toUtf8(), without making
    // its text; valid while the rows are unchanged (a record's field: until another cell of a
    // record is asked for).
    QByteArrayView cellUtf8(qsizetype index, int column) const;
    // Whether a cell's text holds a lone surrogate, which cellUtf8 shows as '?'.
    bool cellHasLoneSurrogates(qsizetype index, int column) const;
    QByteArrayView resultUtf8(qsizetype index) const { return m_store.resultUtf8(index); }
    const RowStore& store() const { return m_store; }

    void appendRow(const QString& text);
    void appendRow(const QString& text, const QString& subItem);
    void setRowText(qsizetype index, const QString& text);
    void setChecked(qsizetype index, bool checked);
    // Checks, unchecks or inverts the check marks of the rows at the given positions, or of
    // every row when `rows` is null, telling observers once.
    enum class CheckChange { Check, Uncheck, Invert };
    void changeChecks(CheckChange change, const std::vector<qsizetype>* rows = nullptr);
    void removeRowAt(qsizetype index);
    // Removes the rows at the given ascending positions: one removal per range of adjacent
    // rows, or one reset when the ranges are too many for views to follow one by one.
    void removeRowsAt(const std::vector<qsizetype>& ascendingPositions);
    void clearRows();

    // Of an archive a folder scan found, only the members whose names end in "." + the scan's
    // extension are read; the extension is kept here by the row's text (kEveryMember: every
    // member). Rows without one read every member. Cleared with the rows.
    void setMemberExtension(const QString& rowText, const QString& extension) {
        m_memberExtensions.insert(rowText, extension);
    }
    QString memberExtension(const QString& rowText) const {
        return m_memberExtensions.isEmpty() ? QString() : m_memberExtensions.value(rowText);
    }

    // Result rows that are CSV records. Each row's result text is its record written as CSV
    // (comma-separated, quotes only where needed, see AppendCsvRecord) with its fields in the
    // order of the field columns; a record may hold fewer fields than there are columns, the
    // rest being empty. The columns are the fields, then the source filename when the rows
    // carry it (two-cell rows). Every cell function then reads column k as field k, and the
    // last column as the row's first cell. clearColumns() ends the layout.
    void beginRecordColumns(bool showSourceFilename, const QString& sourceCaption,
                            int sourceWidthTwips);
    // Inserts field columns after the last one (before the source filename), all at once.
    void addFieldColumns(const QStringList& names, int widthTwips);
    void addFieldColumn(const QString& name, int widthTwips) {
        addFieldColumns({name}, widthTwips);
    }
    bool holdsRecords() const { return m_records; }
    int fieldColumnTotal() const { return m_records ? m_fieldColumns : 0; }
    // The position of the field column named `name` (the first of that name), or -1.
    int fieldColumnNamed(const QString& name) const;
    // The fields of a record row, as many as its record holds.
    QStringList recordFields(qsizetype index) const;

    // Columns.
    int columnTotal() const { return int(m_columns.size()); }
    const ListColumn& column(int index) const { return m_columns[size_t(index)]; }
    void appendColumn(const QString& caption, int widthTwips);
    void setColumnCaption(int index, const QString& caption);
    void setColumnWidth(int index, int widthTwips);
    void clearColumns();

    // Exact, case-sensitive tests answered from an index in O(1).
    bool containsText(QStringView text) const { return m_store.containsText(text); }
    // The rows' extracted texts.
    bool containsResultText(QStringView text) const { return m_store.containsResultText(text); }
    bool containsResultUtf8(QByteArrayView utf8) const { return m_store.containsResultUtf8(utf8); }

    // Appends a result row (with the source path as its own text when `path` is given)
    // unless `unique` is set and an equal extracted text is present; answers whether it did.
    bool appendResult(QStringView text, const QString* path, bool unique);
    // The same with the text as bytes known to be valid UTF-8 (invalid bytes are read as
    // QString::fromUtf8 reads them); a text is a duplicate of the same text given either way.
    bool appendResultUtf8(QByteArrayView validUtf8, const QString* path, bool unique);

    // Sorts the rows by the text of `column`, case ignored (records: in natural order, numbers
    // by value, see NaturalCompare); rows with equal texts keep their order. The extraction
    // order (the order rows were appended in) is kept aside.
    void sortByColumn(int column, Qt::SortOrder order);
    // Puts the rows back in the order they were appended in.
    void restoreAppendOrder();

private:
    // The bookkeeping of every appended row; cheap enough to run millions of times.
    void rowAppended() {
        ++m_changeCount;
        // Only sorted rows carry their append order; until a sort it is their position.
        if (!m_appendOrder.empty()) {
            m_appendOrder.push_back(m_nextSequence++);
        }
        if (m_announceNextAppend) {
            announceAppends();
        }
    }
    void announceAppends();
    void bringObserversUpToDate();
    template <typename Notify>
    void tellObservers(Notify notify) {
        // By position: an observer may add another while it is told.
        for (size_t i = 0; i < m_observers.size(); ++i) {
            notify(*m_observers[i]);
        }
    }

    void reorder(std::vector<qsizetype> order);
    // A cell of a record row: a field, or the source filename.
    QString recordCell(qsizetype index, int column) const;
    // The record fields of a row, parsed once for every cell of it asked in turn.
    const QStringList& cachedFields(qsizetype index) const;
    void forgetAppendOrderOf(const std::vector<qsizetype>& ascending);
    // After `removed` rows went: packs the texts left and gives free memory back.
    void releaseRemovedMemory(size_t removed);

    RowStore m_store;
    QHash<QString, QString> m_memberExtensions;
    // The sequence number each row was appended with, by position.
    std::vector<quint64> m_appendOrder;
    quint64 m_nextSequence = 0;
    std::vector<ListColumn> m_columns;
    bool m_records = false;
    int m_fieldColumns = 0;
    // The last record row parsed into fields, and its fields; the change count tells whether
    // they still stand.
    mutable qsizetype m_fieldsRow = -1;
    mutable quint64 m_fieldsChange = 0;
    mutable QStringList m_fields;
    mutable QByteArray m_fieldUtf8;
    std::vector<RowListObserver*> m_observers;
    // Set while some observer waits to hear of an append; cleared by the first one.
    bool m_announceNextAppend = false;
    quint64 m_changeCount = 0;
    mutable int m_readers = 0;
    mutable int m_fillers = 0;
};

}  // namespace tallowin
