#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "core/rowlist.h"
#include "platform/platform.h"
#include "platform/spreadsheetapplication.h"
#include "results/textexport.h"

namespace tallowin {

// The most rows one worksheet holds, and the most characters of one cell.
inline constexpr qsizetype kSheetRowLimit = 1048576;
inline constexpr qsizetype kCellCharacterLimit = 32767;

struct WorkbookOptions {
    qsizetype sheetRowLimit = kSheetRowLimit;
    // Where the new workbook is created; empty for the user's temporary folder.
    QString folder;
};

struct WorkbookSummary {
    qsizetype rowsLeftOut = 0;     // checked rows below the sheet's last row
    qsizetype cellsShortened = 0;  // cells cut to the cell limit
};

// Writes the list to a new workbook at `path`: the column captions in row 1, list row r in
// sheet row r + 1 (a row whose check mark is off leaves its sheet row empty), every cell a
// text kept as it is (never a formula, so "=" stays), columns as wide as their content. With
// records, each field has its column, and a field that is a number reading back exactly as
// written (IsExactNumberField: "12", "-3.5", not "007" or "1.50") is a number cell; the other
// fields and the source filename stay texts. The
// sheet is well-formed XML whatever the texts: a character XML cannot hold is written as an
// "_xHHHH_" escape, which spreadsheet programs read back as the character. Rows are
// streamed to the file, so memory use stays flat. Fails with a Failure. A stop of `operation` after
// any yield throws OperationStopped. `onRows(done, total)` hears every so many rows how many of the
// list's rows are written.
using RowsWritten = std::function<void(qsizetype done, qsizetype total)>;
WorkbookSummary WriteResultsWorkbook(const RowList& list, const QString& path, EventYield& events,
                                     qsizetype sheetRowLimit = kSheetRowLimit,
                                     const LongOperation* operation = nullptr,
                                     const RowsWritten& onRows = {});

// Fills a workbook from the results as WriteResultsWorkbook does, and puts it at `path` the way
// every export is put in place: the target is replaced only once the workbook is complete, a
// symbolic link keeps pointing to the replaced file, and a device is written directly. Fails
// with a Failure naming the path and the reason. A stop of `operation` throws
// OperationStopped and leaves the target as it was. `progress`, when given, shows
// "Writing file: NAME" and how far the rows are, then "Done." once the file is in place, and
// is back at rest when the save ends, however it ends.
WorkbookSummary SaveResultsWorkbook(const RowList& list, const QString& path, EventYield& events,
                                    const LongOperation* operation = nullptr,
                                    ProgressDisplay* progress = nullptr);

// Writes the list into a new workbook file and opens it with the spreadsheet program; then
// says, in one message each, how many results did not fit on the sheet and how many cells
// were shortened. An empty list opens nothing. Fails with a Failure; the new file is then
// removed. The export is a long operation: stopped, it removes its file and opens nothing.
void ExportResultsToSpreadsheet(const RowList& list, Platform& platform,
                                SpreadsheetApplication& application,
                                const WorkbookOptions& options = {});

// What a summary has to tell, one message each, in this order: the results left out, then the
// cells shortened. Empty when everything fit.
QStringList WorkbookSummaryMessages(const WorkbookSummary& summary,
                                    qsizetype sheetRowLimit = kSheetRowLimit);
QString RowsLeftOutMessage(qsizetype rowsLeftOut, qsizetype sheetRowLimit);
QString CellsShortenedMessage(qsizetype cellsShortened);

}  // namespace tallowin
