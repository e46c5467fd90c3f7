#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringView>
#include <deque>
#include <vector>

#include "core/textindex.h"

namespace tallowin {

// One row of a list in report view: its own text (column 1), at most one sub-item
// (column 2) and its check mark.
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

// The rows and columns of a list in report view (the input file list and the results
// table). Appends are published to attached views in batches when the event loop runs,
// so adding millions of rows costs no view work per row; everything else is immediate.
class ListViewModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ListViewModel(QObject* parent = nullptr);

    // Rows: 0-based positions, all rows (published or not).
    qsizetype size() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const ListRow& row(qsizetype index) const { return m_rows[size_t(index)]; }
    const QString& text(qsizetype index) const { return row(index).text; }
    // Text of 0-based column `column` of a row: 0 is the row's own text, 1 the sub-item.
    QString cellText(qsizetype index, int column) const;
    int subItemCount(qsizetype index) const { return row(index).hasSubItem ? 1 : 0; }

    void appendRow(QString text);
    void appendRow(QString text, QString subItem);
    void appendSubItem(QString subItem);  // to the last row
    void setRowText(qsizetype index, QString text);
    void setChecked(qsizetype index, bool checked);
    void removeRowAt(qsizetype index);
    // Removes the rows at the given ascending positions in one model operation.
    void removeRowsAt(const std::vector<qsizetype>& ascendingPositions);
    void clearRows();

    // Columns.
    int columnTotal() const { return int(m_columns.size()); }
    const ListColumn& column(int index) const { return m_columns[size_t(index)]; }
    void appendColumn(const QString& caption, int widthTwips);
    void setColumnCaption(int index, const QString& caption);
    void setColumnWidth(int index, int widthTwips);
    void clearColumns();

    // Exact, case-sensitive tests answered from an index in O(1).
    bool containsText(QStringView text) const;        // the rows' own texts
    bool containsResultText(QStringView text) const;  // the rows' extracted texts

    // Appends a result row (with the source path as its own text when `path` is given)
    // unless `unique` is set and an equal extracted text is present; answers whether it did.
    bool appendResult(QStringView text, const QString* path, bool unique);

    // Shows rows with check boxes (the results table).
    void setCheckable(bool checkable) { m_checkable = checkable; }

    // Makes every appended row visible to attached views now.
    void publishPendingRows();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    void columnWidthChanged(int column, int widthTwips);

private:
    void schedulePublish();
    void indexLastRow();
    void dropIndexes();
    void ensureTextIndex() const;
    void ensureResultIndex() const;

    // Chunked storage: growing to millions of rows never moves the rows already there.
    std::deque<ListRow> m_rows;
    std::vector<ListColumn> m_columns;
    qsizetype m_published = 0;
    bool m_publishScheduled = false;
    bool m_checkable = false;

    // Built on first use, kept up to date by appends and rebuilt after removals.
    mutable TextIndex m_textIndex;
    mutable TextIndex m_resultIndex;
    mutable bool m_textIndexValid = false;
    mutable bool m_resultIndexValid = false;
    TextIndex::TextOfRow m_textOfRow;
    TextIndex::TextOfRow m_resultOfRow;
};

}  // namespace tallowin
