#pragma once

#include <QString>

#include "core/listviewmodel.h"
#include "platform/longoperation.h"
#include "platform/services.h"
#include "results/spreadsheetexport.h"

namespace tallowin {

// Fills a workbook from the results as "Save Results As Excel File" fills its sheet, and
// puts it at `path` the way every export is put in place: the target is replaced only once
// the workbook is complete, a symbolic link keeps pointing to the replaced file, and a device
// is written directly. Fails with a Failure naming the path and the reason. A stop of
// `operation` while the workbook is built or copied throws OperationStopped; the target is
// then as it was, and no temporary file is left.
WorkbookSummary SaveResultsWorkbook(const ListViewModel& list, const QString& path,
                                    EventYield& events, const LongOperation* operation = nullptr);

}  // namespace tallowin
