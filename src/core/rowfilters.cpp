/*
 * Removes the rows of a RowList whose chosen cell does, or does not, match a filter text. Each
 * public function picks a Tested descriptor (the first stored cell, the second stored cell, or a
 * record field that falls back to the extracted text) and hands it to RemoveRowsWhere.
 * RemoveRowsWhere builds one TextMatcher, reads every row through TestedText into a single shared
 * buffer, and gathers the positions to remove. It then removes them all with one removeRowsAt
 * call. Rows the matcher leaves Undecided are kept and counted, and that count is the result.
 */
#include "core/rowfilters.h"

#include <vector>

#include "core/textmatcher.h"

namespace tallowin {

namespace {

// Which text of a row is tested: a cell of the stored rows (the first or second), the row's
// extracted text, or a field of a record row.
struct Tested {
    // Kind chooses the branch of TestedText that reads the row; only StoredCell and Field use
    // column.
    enum class Kind { StoredCell, ResultText, Field };
    Kind kind;
    int column = 0;
};

// The returned view may point into `buffer`, so it holds only until the next call with the same
// buffer; the final empty return is reached by no listed kind.
QStringView TestedText(const RowList& list, qsizetype row, Tested tested, QString& buffer) {
    const RowStore& rows = list.store();
    switch (tested.kind) {
        case Tested::Kind::StoredCell:
            return rows.cellTextInto(row, tested.column, buffer);
        case Tested::Kind::ResultText:
            // A row with a sub-item is tested on its second cell, one without on its first, the
            // same choice ListRow::resultText makes.
            return rows.cellTextInto(row, rows.hasSubItem(row) ? kSubItemColumn : kFirstColumn,
                                     buffer);
        case Tested::Kind::Field:
            // Goes through the list rather than the store, because only the list splits a record
            // row into fields; a field past the record's end reads as an empty view.
            return list.cellTextInto(row, tested.column, buffer);
    }
    return {};
}

// A list without records, or a column outside 0..fieldColumnTotal()-1 (say -1, or 5 with three
// field columns), tests the extracted text instead.
Tested FieldOrResultText(const RowList& list, int fieldColumn) {
    if (list.holdsRecords() && fieldColumn >= 0 && fieldColumn < list.fieldColumnTotal()) {
        return {Tested::Kind::Field, fieldColumn};
    }
    return {Tested::Kind::ResultText};
}

// Positions are gathered first and removed together, so removing never disturbs the
// positions still to be tested.
qsizetype RemoveRowsWhere(RowList& list, QStringView filterText, Tested tested,
                          bool removeWhenFound, const SearchOptions& options,
                          const FilterProgress& progress) {
    TextMatcher matcher(filterText, options);
    // A regular expression that does not compile removes nothing, and 0 is returned as if every
    // row had been decided.
    if (!matcher.isValid()) {
        return 0;
    }
    qsizetype undecided = 0;
    const qsizetype count = list.size();
    std::vector<qsizetype> positions;
    QString buffer;  // one decoding buffer for every row
    for (qsizetype i = 0; i < count; ++i) {
        // Reports at i = 65536, 131072 and so on, never at row 0 and never once the loop ends; a
        // list of at most 65536 rows hears nothing.
        if (progress && i > 0 && i % kFilterProgressRows == 0) {
            progress(i, count);
        }
        const QStringView cell = TestedText(list, i, tested, buffer);
        const LineMatch match = matcher.matchLine(cell);
        if (match == LineMatch::Undecided) {
            ++undecided;
        } else if ((match == LineMatch::Yes) == removeWhenFound) {
            positions.push_back(i);
        }
    }
    // The positions come out ascending because i only grows, as removeRowsAt needs; an empty
    // vector returns there without notifying anyone.
    list.removeRowsAt(positions);
    return undecided;
}

// The descriptors of the first-column and second-column filters.
constexpr Tested kFirst{Tested::Kind::StoredCell, kFirstColumn};
constexpr Tested kSecond{Tested::Kind::StoredCell, kSubItemColumn};

}  // namespace

qsizetype RemoveRowsContaining(RowList& list, QStringView filterText, const SearchOptions& options,
                               const FilterProgress& progress) {
    return RemoveRowsWhere(list, filterText, kFirst, true, options, progress);
}

qsizetype RemoveRowsNotContaining(RowList& list, QStringView filterText,
                                  const SearchOptions& options, const FilterProgress& progress) {
    return RemoveRowsWhere(list, filterText, kFirst, false, options, progress);
}

qsizetype RemoveRowsContainingInSecondColumn(RowList& list, QStringView filterText,
                                             const SearchOptions& options,
                                             const FilterProgress& progress) {
    return RemoveRowsWhere(list, filterText, kSecond, true, options, progress);
}

qsizetype RemoveRowsNotContainingInSecondColumn(RowList& list, QStringView filterText,
                                                const SearchOptions& options,
                                                const FilterProgress& progress) {
    return RemoveRowsWhere(list, filterText, kSecond, false, options, progress);
}

qsizetype RemoveRowsContainingInField(RowList& list, int fieldColumn, QStringView filterText,
                                      const SearchOptions& options,
                                      const FilterProgress& progress) {
    return RemoveRowsWhere(list, filterText, FieldOrResultText(list, fieldColumn), true, options,
                           progress);
}

qsizetype RemoveRowsNotContainingInField(RowList& list, int fieldColumn, QStringView filterText,
                                         const SearchOptions& options,
                                         const FilterProgress& progress) {
    return RemoveRowsWhere(list, filterText, FieldOrResultText(list, fieldColumn), false, options,
                           progress);
}

}  // namespace tallowin
