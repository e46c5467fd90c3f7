#pragma once

#include <QAbstractTableModel>

#include "core/rowlist.h"

namespace tallowin {

// What a view shows of a RowList. Appended rows reach the view in batches, published when the
// event loop runs (or at once by publishPendingRows), so adding millions of rows costs no view
// work per row; every other change of the list is passed on as it happens.
class RowTableModel final : public QAbstractTableModel, private RowListObserver {
    Q_OBJECT

public:
    explicit RowTableModel(RowList& list, QObject* parent = nullptr);
    ~RowTableModel() override;

    RowList& list() const { return m_list; }
    // The rows the view has been told of so far (see publishPendingRows).
    qsizetype publishedSize() const { return m_published; }
    // Makes every appended row visible to the view now.
    void publishPendingRows();

    // Shows rows with check boxes (the results table).
    void setCheckable(bool checkable) { m_checkable = checkable; }

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    void columnWidthChanged(int column, int widthTwips);

private:
    // For views only, which see the published rows: the window's code uses the list's size()
    // and columnTotal(), or publishedSize(), which cannot be taken for one another.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;

    // What the list tells.
    void bringUpToDate() override { publishPendingRows(); }
    void rowsAppended() override;
    void aboutToRemoveRows(qsizetype first, qsizetype last) override;
    void removedRows(qsizetype first, qsizetype last) override;
    void aboutToReset() override { beginResetModel(); }
    void resetDone() override;
    void aboutToReorder() override { Q_EMIT layoutAboutToBeChanged(); }
    void reordered() override { Q_EMIT layoutChanged(); }
    void cellsChanged(qsizetype first, qsizetype last, bool checkMarksOnly) override;
    void aboutToInsertColumns(int first, int last) override;
    void insertedColumns(int first, int last) override;
    void aboutToRemoveColumns(int first, int last) override;
    void removedColumns(int first, int last) override;
    void columnCaptionChanged(int column) override;
    void columnResized(int column, int widthTwips) override;

    RowList& m_list;
    qsizetype m_published;
    bool m_publishScheduled = false;
    bool m_checkable = false;
};

}  // namespace tallowin
