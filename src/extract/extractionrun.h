#pragma once

#include <QString>
#include <QStringView>
#include <functional>

#include "extract/extractionhost.h"
#include "platform/platform.h"

namespace tallowin {

// Captions and widths (twips) of the results table's columns.
inline const QString kResultsCaption = QStringLiteral("Results");
inline const QString kSourceFilenameCaption = QStringLiteral("Source Filename");
inline const QString kExtractionResultsCaption = QStringLiteral("Extraction Results");
inline const QString kProgressRestCaption = QStringLiteral("Progress Bar");
inline const QString kNoFilesMessage = QStringLiteral("No files added.");

// Everything one run of a command works with.
struct ExtractionContext {
    ExtractionHost& host;
    Platform& platform;
    bool& isBusy;  // the window's busy flag, shared by its extraction commands
};

// Appends one accepted text to the results table under the two options. Duplicates are
// judged on the extracted text, whichever layout the table shows.
void AddResult(ExtractionHost& host, QStringView candidate, const QString& path);

// The path of row `index` (0-based) of the input file list, failing when that row is gone.
QString InputFileAt(ExtractionHost& host, qsizetype index);

// Shows the share of files begun with file `index` (0-based), against the list as it is
// now, so it reads 100 while the last file is processed.
void ShowShareOfFilesBegun(ExtractionHost& host, qsizetype index);

// Shows "Processing: " and the file name of `path`.
void ShowProcessingFile(ExtractionHost& host, const QString& path);

// Empties the results table's columns and creates them from "Show source filename".
void SetUpResultColumns(ExtractionHost& host);

// A line command: what it checks before the run and which lines it accepts.
struct LineCommand {
    QString location;  // "Form1.PushButton13_Click"
    // "Extract All Lines" empties the table before its file-list check; the text commands
    // check everything first and leave a refused run's table untouched.
    bool clearRowsBeforeChecks = false;
    // Refusals of the command's own, shown before the file-list check; false stops the run.
    std::function<bool()> mayRun;
    // Decides for each line; an empty test accepts every line.
    std::function<bool(QStringView line)> accepts;
};

// The frame every line command runs in: busy test, checks, columns, the file loop with
// progress, reading, the command's test and AddResult, then the progress display and the
// pointer back at rest. An unreadable file is reported and skipped.
void ExtractionRun(ExtractionContext& context, const LineCommand& command);

// "Extract All Lines".
void ExtractAllLines(ExtractionContext& context, const QString& location);

}  // namespace tallowin
