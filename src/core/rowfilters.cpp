#include "core/rowfilters.h"

#include <vector>

#include "core/textmatcher.h"

namespace tallowin {

namespace {

enum class Column { First, Second };

// Positions are gathered first and removed together, so removing never disturbs the
// positions still to be tested.
qsizetype RemoveRowsWhere(RowList& list, QStringView filterText, Column column,
                          bool removeWhenFound, const SearchOptions& options,
                          const FilterProgress& progress) {
    TextMatcher matcher(filterText, options);
    if (!matcher.isValid()) {
        return 0;
    }
    qsizetype undecided = 0;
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
        const LineMatch match = matcher.matchLine(cell);
        if (match == LineMatch::Undecided) {
            ++undecided;
        } else if ((match == LineMatch::Yes) == removeWhenFound) {
            positions.push_back(i);
        }
    }
    list.removeRowsAt(positions);
    return undecided;
}

}  // namespace

qsizetype RemoveRowsContaining(RowList& list, QStringView filterText, const SearchOptions& options,
                               const FilterProgress& progress) {
    return RemoveRowsWhere(list, filterText, Column::First, true, options, progress);
}

qsizetype RemoveRowsNotContaining(RowList& list, QStringView filterText,
                                  const SearchOptions& options, const FilterProgress& progress) {
    return RemoveRowsWhere(list, filterText, Column::First, false, options, progress);
}

qsizetype RemoveRowsContainingInSecondColumn(RowList& list, QStringView filterText,
                                             const SearchOptions& options,
                                             const FilterProgress& progress) {
    return RemoveRowsWhere(list, filterText, Column::Second, true, options, progress);
}

qsizetype RemoveRowsNotContainingInSecondColumn(RowList& list, QStringView filterText,
                                                const SearchOptions& options,
                                                const FilterProgress& progress) {
    return RemoveRowsWhere(list, filterText, Column::Second, false, options, progress);
}

}  // namespace tallowin
