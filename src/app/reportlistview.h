#pragma once

#include <QHeaderView>
#include <QTableView>

namespace tallowin {

// A list in report view: rows of one or two columns with a header, drawn like a list (no
// grid, no row numbers). A table view keeps no per-row layout, so millions of rows stay
// smooth while results stream in.
class ReportListView final : public QTableView {
    Q_OBJECT

public:
    explicit ReportListView(QWidget* parent = nullptr);
    QHeaderView* header() const { return horizontalHeader(); }
};

}  // namespace tallowin
