#pragma once

#include "cli/utf8output.h"
#include "core/listviewmodel.h"

namespace tallowin {

// Prints every row of the results table, each followed by the terminator: the extracted
// text, or, in the two-column layout, the source path, a TAB and the extracted text.
void PrintResults(const ListViewModel& table, char terminator, Utf8Output& out);

}  // namespace tallowin
