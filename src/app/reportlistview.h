#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace tallowin {

// The text with a line break put after the last blank that fits wherever a line is longer
// than `width` characters (or at the width, in a word longer than that).
QString WrapLines(const QString& text, qsizetype width);

// Draws every cell of a report list on one line and within bounds. A result can hold line
// breaks (a marker stretch) or be a whole file; laying out megabytes of text at every
// repaint, or for a tooltip, would hold the window for seconds. Only the drawing is
// bounded: the model keeps the whole text for copying and saving.
class ReportItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    // The cells are paths: a name's bytes that are not UTF-8 show as their Windows-1252
    // characters.
    void setShowsPaths(bool paths) { m_paths = paths; }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool m_paths = false;
};

// A list in report view: rows of one or two columns with a header, drawn like a list (no
// grid, no row numbers). A table view keeps no per-row layout, so millions of rows stay
// smooth while results stream in. The last column fills the width that is left, and any
// column can still be dragged wider than the window to reveal long texts.
class ReportListView final : public QTableView {
    Q_OBJECT

public:
    explicit ReportListView(QWidget* parent = nullptr);
    QHeaderView* header() const { return horizontalHeader(); }
    // Rows that are paths (the input file list) show each name as ShownPath does.
    void setShowsPaths(bool paths);
    // A line shown in the middle of the list while it has no rows.
    void setEmptyHint(const QString& hint) { m_emptyHint = hint; }

    // The widths (pixels) of every column but the last, which fills the rest of the width.
    QList<int> leadingColumnWidths() const;
    // Widths (pixels) the user gave the columns before, kept between runs: they outlast the
    // widths a command gives.
    void setRememberedWidths(const QList<int>& widths) { m_rememberedWidths = widths; }
    // Gives `column` its remembered width, or `widthTwips` when it has none.
    void applyColumnWidth(int column, int widthTwips);

    // Emptied, the list gives back what its row header kept for every row it had (8 bytes a
    // row, which the header keeps after its rows are gone).
    void reset() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHeaderView* makeRowHeader();
    void renewRowHeader();

    QString m_emptyHint;
    QList<int> m_rememberedWidths;
    bool m_renewalQueued = false;
};

}  // namespace tallowin
