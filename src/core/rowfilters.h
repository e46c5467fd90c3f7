#pragma once

#include <QString>

#include "core/listviewmodel.h"

namespace tallowin {

// Remove the rows whose own text contains (or does not contain) the text, ignoring case.
// The remaining rows keep their order.
void RemoveRowsContaining(ListViewModel& list, const QString& text);
void RemoveRowsNotContaining(ListViewModel& list, const QString& text);

}  // namespace tallowin
