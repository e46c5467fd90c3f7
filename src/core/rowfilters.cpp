#include "core/rowfilters.h"

#include <vector>

#include "core/textsearch.h"

namespace tallowin {

namespace {

enum class Column { First, Second };

// Positions are gathered first and removed together, so removing never disturbs the
// positions still to be tested.
void RemoveRowsWhere(RowList& list, QStringView filterText, Column column, bool removeWhenFound,
                     const FilterProgress& progress) {
    const FoldedNeedle needle(filterText);
    const RowStore& rows = list.store();
    const qsizetype count = rows.size();
    const int cellColumn = column == Column::First ? 0 : 1;
    std::vector<qsizetype> positions;
    QString buffer;  // one decoding buffer for every row
    for (qsizetype i = 0; i < count; ++i) {
        if (progress && i > 0 && i % kFilterProgressRows == 0) {
            progress(i, count);
        }
        const QStringView cell = rows.cellTextInto(i, cellColumn, buffer);
        if (needle.occursIn(cell) == removeWhenFound) {
            positions.push_back(i);
        }
    }
    list.removeRowsAt(positions);
}

}  // namespace

void RemoveRowsContaining(RowList& list, QStringView filterText, const FilterProgress& progress) {
    RemoveRowsWhere(list, filterText, Column::First, true, progress);
}

void RemoveRowsNotContaining(RowList& list, QStringView filterText,
                             const FilterProgress& progress) {
    RemoveRowsWhere(list, filterText, Column::First, false, progress);
}

void RemoveRowsContainingInSecondColumn(RowList& list, QStringView filterText,
                                        const FilterProgress& progress) {
    RemoveRowsWhere(list, filterText, Column::Second, true, progress);
}

void RemoveRowsNotContainingInSecondColumn(RowList& list, QStringView filterText,
                                           const FilterProgress& progress) {
    RemoveRowsWhere(list, filterText, Column::Second, false, progress);
}

}  // namespace tallowin
