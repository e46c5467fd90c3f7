#pragma once

#include <QStringView>

#include "core/listviewmodel.h"

namespace tallowin {

// Remove the rows of a list whose tested cell contains, or does not contain, a text, with
// case ignored (FoldedNeedle). Nothing occurs in an empty cell, not even an empty text. The
// remaining rows keep their order, and all removals are one operation on the model.
void RemoveRowsContaining(ListViewModel& list, QStringView filterText);
void RemoveRowsNotContaining(ListViewModel& list, QStringView filterText);

// The same on the second column (the first sub-item) of the results table's two-column
// layout; a row without a sub-item has an empty second column.
void RemoveRowsContainingInSecondColumn(ListViewModel& list, QStringView filterText);
void RemoveRowsNotContainingInSecondColumn(ListViewModel& list, QStringView filterText);

}  // namespace tallowin
