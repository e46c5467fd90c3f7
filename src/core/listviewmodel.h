#pragma once

#include <QAbstractTableModel>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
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

// The rows and columns of a list in report view (the input file list and the results
// table). Appends are published to attached views in batches when the event loop runs,
// so adding millions of rows costs no view work per row; everything else is immediate.
class ListViewModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ListViewModel(QObject* parent = nullptr);

    // An operation that reads the rows, or fills them, across yields to the event loop holds
    // the list for as long as it runs. The commands that would change the rows meanwhile ask
    // inUse() and are refused; a click on a check box is refused while the rows are read.
    enum class Use { Reading, Filling };
    class Hold {
    public:
        Hold(const ListViewModel& list, Use use);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        const ListViewModel& m_list;
        Use m_use;
    };
    bool inUse() const { return m_readers + m_fillers > 0; }
    // Check marks may change while rows are being filled in, not while they are being read.
    bool isBeingRead() const { return m_readers > 0; }

    // Rows: 0-based positions, all rows (published or not). Texts are made on request.
    qsizetype size() const { return m_store.size(); }
    // The rows views have been told of so far (see publishPendingRows).
    qsizetype publishedSize() const { return m_published; }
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
    // Text of column `column` of a row (kFirstColumn or kSubItemColumn).
    QString cellText(qsizetype index, int column) const { return m_store.cellText(index, column); }
    // The extracted text of a result row: the sub-item in the two-column layout, the row's
    // own text otherwise.
    QString resultText(qsizetype index) const { return m_store.resultText(index); }
    bool isChecked(qsizetype index) const { return m_store.isChecked(index); }
    bool hasSubItem(qsizetype index) const { return m_store.hasSubItem(index); }
    int subItemCount(qsizetype index) const { return hasSubItem(index) ? 1 : 0; }
    // A cell's length in UTF-16 units, without making its text.
    qsizetype cellLength(qsizetype index, int column) const {
        return m_store.cellLength(index, column);
    }
    // A cell's text as UTF-8, the bytes of cellText(index, column).toUtf8(), without making
    // its text; valid while the rows are unchanged.
    QByteArrayView cellUtf8(qsizetype index, int column) const {
        return m_store.cellUtf8(index, column);
    }
    // Whether a cell's text holds a lone surrogate, which cellUtf8 shows as '?'.
    bool cellHasLoneSurrogates(qsizetype index, int column) const {
        return m_store.cellHasLoneSurrogates(index, column);
    }
    QByteArrayView resultUtf8(qsizetype index) const { return m_store.resultUtf8(index); }
    const RowStore& store() const { return m_store; }

    void appendRow(const QString& text);
    void appendRow(const QString& text, const QString& subItem);
    void setRowText(qsizetype index, const QString& text);
    void setChecked(qsizetype index, bool checked);
    // Checks, unchecks or inverts the check marks of the rows at the given positions, or of
    // every row when `rows` is null, telling views once.
    enum class CheckChange { Check, Uncheck, Invert };
    void changeChecks(CheckChange change, const std::vector<qsizetype>* rows = nullptr);
    void removeRowAt(qsizetype index);
    // Removes the rows at the given ascending positions in one model operation.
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

    // Sorts the rows by the text of `column`, case ignored; rows with equal texts keep their
    // order. The extraction order (the order rows were appended in) is kept aside.
    void sortByColumn(int column, Qt::SortOrder order);
    // Puts the rows back in the order they were appended in.
    void restoreAppendOrder();

    // Shows rows with check boxes (the results table).
    void setCheckable(bool checkable) { m_checkable = checkable; }

    // Makes every appended row visible to attached views now.
    void publishPendingRows();

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    void columnWidthChanged(int column, int widthTwips);

private:
    // For views only, which see the published rows: the list's own code and callers use
    // size(), publishedSize() and columnTotal(), which cannot be taken for one another.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;

    void schedulePublish();

    void reorder(std::vector<qsizetype> order);
    void forgetAppendOrderOf(const std::vector<qsizetype>& ascending);
    // After `removed` rows went: packs the texts left and gives free memory back.
    void releaseRemovedMemory(size_t removed);

    RowStore m_store;
    QHash<QString, QString> m_memberExtensions;
    // The sequence number each row was appended with, by position.
    std::vector<quint64> m_appendOrder;
    quint64 m_nextSequence = 0;
    std::vector<ListColumn> m_columns;
    qsizetype m_published = 0;
    bool m_publishScheduled = false;
    bool m_checkable = false;
    mutable int m_readers = 0;
    mutable int m_fillers = 0;
};

}  // namespace tallowin
