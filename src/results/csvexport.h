#pragma once

#include <QString>
#include <QStringList>

#include "core/errortrap.h"
#include "core/rowlist.h"
#include "platform/longoperation.h"
#include "platform/roles.h"
#include "platform/services.h"

namespace tallowin {

// The names of the CSV file's columns. With records: the captions of the field columns, then
// "Source" when the rows carry their source filename. Otherwise the table's columns: "Source"
// for the source filename, "Results" for the extracted text (a table without columns has the
// one "Results" column).
QStringList CsvHeaderNames(const RowList& list);

// Appends a row of the list as one CSV line, CR LF included: one field per column of
// CsvHeaderNames, comma-separated, a field quoted only where it holds a comma, a quote, CR or
// LF (its quotes doubled). With records, the fields go under their columns and a record shorter
// than the columns has empty fields for the rest. A line of one empty field is written as ""
// so that it is not read as an empty line.
void AppendCsvRow(QString& out, const RowList& list, qsizetype row);

// Writes the list as a CSV file (RFC 4180): the header names, then one line per row whose
// check mark is on, CR LF after every line, UTF-8 with a byte-order mark unless
// `byteOrderMark` is false. Written and put in place as SaveAlignedText writes its file: the
// target is replaced only once the file is complete, so a failed or stopped export leaves the
// old file as it was; failures are reported through the procedure's own error trap, a stop of
// `operation` after any yield ends the export without a report. Answers whether the file was
// written.
bool SaveResultsAsCsv(const RowList& list, const QString& path, bool byteOrderMark,
                      ProgressDisplay* progress, ErrorReporter& errors, EventYield& events,
                      const LongOperation* operation = nullptr);

}  // namespace tallowin
