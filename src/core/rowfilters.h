#pragma once

#include <QStringView>
#include <functional>

#include "core/rowlist.h"

namespace tallowin {

// Remove the rows of a list whose tested cell contains, or does not contain, a text, with
// case ignored (FoldedNeedle). Nothing occurs in an empty cell, not even an empty text. The
// remaining rows keep their order, and all removals are one call of RowList::removeRowsAt.
// `progress`, when given, hears how many rows were tested, every kFilterProgressRows rows.
inline constexpr qsizetype kFilterProgressRows = 65536;
using FilterProgress = std::function<void(qsizetype tested, qsizetype total)>;
void RemoveRowsContaining(RowList& list, QStringView filterText,
                          const FilterProgress& progress = {});
void RemoveRowsNotContaining(RowList& list, QStringView filterText,
                             const FilterProgress& progress = {});

// The same on the second column (the first sub-item) of the results table's two-column
// layout; a row without a sub-item has an empty second column.
void RemoveRowsContainingInSecondColumn(RowList& list, QStringView filterText,
                                        const FilterProgress& progress = {});
void RemoveRowsNotContainingInSecondColumn(RowList& list, QStringView filterText,
                                           const FilterProgress& progress = {});

}  // namespace tallowin
