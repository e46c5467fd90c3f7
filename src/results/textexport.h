#pragma once

#include <QString>

#include "core/errortrap.h"
#include "core/rowlist.h"
#include "platform/longoperation.h"
#include "platform/roles.h"
#include "platform/services.h"
#include "results/tablelines.h"

namespace tallowin {

// Writes the list as a column-aligned text file: a caption line, then one line per row
// whose check mark is on; every cell padded with spaces to its column's widest text
// (captions and all rows count) and followed by a TAB; CR LF after every line; UTF-8
// without a mark. The file is streamed through a buffer and replaces the target only once
// it is complete, so a failed export leaves the old file as it was. Failures are reported
// through the procedure's own error trap; answers whether the file was written. A stop of
// `operation` after any yield ends the export as a failure does, without a report.
bool SaveAlignedText(const RowList& list, const QString& path, ProgressDisplay* progress,
                     ErrorReporter& errors, EventYield& events,
                     const LongOperation* operation = nullptr);

}  // namespace tallowin
