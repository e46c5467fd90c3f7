#pragma once

#include <QString>

#include "platform/platform.h"
#include "platform/roles.h"
#include "platform/spreadsheetapplication.h"

namespace tallowin {

// The question asked before a file that exists is replaced by one the user is saving.
QString OverwriteQuestion(const QString& path);

// "Save Results As Text File": asks where (and, for a file that exists, whether to replace it;
// one of the input files is refused), writes the checked rows as aligned text with the bar and
// the busy pointer shown, then says "Done." A stopped save leaves the target as it was and says
// so in the caption.
void SaveResultsAsTextFile(Results& results, InputFiles& inputs, ProgressDisplay& progress,
                           BusyIndicator& busy, Platform& platform, const QString& location);

// "Save Results As CSV File": the same for a CSV file (see SaveResultsAsCsv) with a byte-order
// mark, which spreadsheet programs need to read it as UTF-8.
void SaveResultsAsCsvFile(Results& results, InputFiles& inputs, ProgressDisplay& progress,
                          BusyIndicator& busy, Platform& platform, const QString& location);

// Whether a spreadsheet program is there to open a workbook; says that none is installed when
// not. Any failure of the probe means none.
bool IsSpreadsheetApplicationInstalled(Platform& platform, SpreadsheetApplication* application);

// "Save Results As Excel File": opens the results in the spreadsheet program; without one,
// offers to save them as a workbook file of the user's choosing instead (never over one of the
// input files).
void SaveResultsAsSpreadsheet(Results& results, InputFiles& inputs, ProgressDisplay& progress,
                              BusyIndicator& busy, Platform& platform,
                              SpreadsheetApplication* application, const QString& location);

}  // namespace tallowin
