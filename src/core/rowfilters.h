#pragma once

#include <QStringView>
#include <functional>

#include "core/rowlist.h"
#include "core/searchoptions.h"

namespace tallowin {

// Remove the rows of a list whose tested cell contains, or does not contain, a text, compared
// under the search options as the line commands compare it (TextMatcher; a regular expression
// must compile). A literal occurs in no empty cell, not even an empty text. A row whose cell a
// regular expression cannot decide with bounded work is kept; the answer is how many were. The
// remaining rows keep their order, and all removals are one call of RowList::removeRowsAt.
// `progress`, when given, hears how many rows were tested, every kFilterProgressRows rows.
inline constexpr qsizetype kFilterProgressRows = 65536;
using FilterProgress = std::function<void(qsizetype tested, qsizetype total)>;
qsizetype RemoveRowsContaining(RowList& list, QStringView filterText,
                               const SearchOptions& options = {},
                               const FilterProgress& progress = {});
qsizetype RemoveRowsNotContaining(RowList& list, QStringView filterText,
                                  const SearchOptions& options = {},
                                  const FilterProgress& progress = {});

// The same on the second column (the first sub-item) of the results table's two-column
// layout; a row without a sub-item has an empty second column.
qsizetype RemoveRowsContainingInSecondColumn(RowList& list, QStringView filterText,
                                             const SearchOptions& options = {},
                                             const FilterProgress& progress = {});
qsizetype RemoveRowsNotContainingInSecondColumn(RowList& list, QStringView filterText,
                                                const SearchOptions& options = {},
                                                const FilterProgress& progress = {});

// The same on one field column of a table that holds records (RowList::holdsRecords): only
// that field of each row is tested, an empty one where its record is shorter. Given a column
// that is not one of the table's field columns, they test each row's extracted text, as the
// filters above do for their layouts.
qsizetype RemoveRowsContainingInField(RowList& list, int fieldColumn, QStringView filterText,
                                      const SearchOptions& options = {},
                                      const FilterProgress& progress = {});
qsizetype RemoveRowsNotContainingInField(RowList& list, int fieldColumn, QStringView filterText,
                                         const SearchOptions& options = {},
                                         const FilterProgress& progress = {});

}  // namespace tallowin
