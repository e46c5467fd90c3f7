#pragma once

#include <QString>
#include <QStringView>
#include <functional>

#include "core/blockreader.h"
#include "core/textsearch.h"
#include "extract/extractionhost.h"
#include "platform/platform.h"

namespace tallowin {

class ResultSink;

// Captions and widths (twips) of the results table's columns.
inline const QString kResultsCaption = QStringLiteral("Results");
inline const QString kSourceFilenameCaption = QStringLiteral("Source Filename");
inline const QString kExtractionResultsCaption = QStringLiteral("Extraction Results");
inline const QString kNoFilesMessage = QStringLiteral("No files added.");

// Everything one run of a command works with.
struct ExtractionContext {
    ExtractionHost& host;
    Platform& platform;
    bool& isBusy;  // the window's busy flag, shared by its extraction commands
    // Where results, problems and refusals go; null for the host's results table.
    ResultSink* sink = nullptr;
    // The size of the blocks files are read in; 0 for the usual size (tests use small blocks
    // to put block edges everywhere).
    qsizetype blockBytes = 0;
};

// Appends one accepted text to the results table under the two options. Duplicates are
// judged on the extracted text, whichever layout the table shows.
void AddResult(Results& results, QStringView candidate, const QString& path);

// The path of row `index` (0-based) of the input file list, failing when that row is gone.
QString InputFileAt(InputFiles& files, qsizetype index);

// Shows the share of files begun with file `index` (0-based), against the list as it is
// now, so it reads 100 while the last file is processed.
void ShowShareOfFilesBegun(InputFiles& files, ProgressDisplay& progress, qsizetype index);

// Shows "Processing: " and the file name of `path`.
void ShowProcessingFile(ProgressDisplay& progress, const QString& path);
// Shows "Processing: ", the file name of the archive and the member's path in it, for the
// member `path` names ("/data/2026.zip/march/a.csv" with member "march/a.csv").
void ShowProcessingMember(ProgressDisplay& progress, const QString& path, const QString& member);

// Empties the results table's columns and creates them from "Show source filename".
void SetUpResultColumns(Results& results);

// The test of a line command.
class LineTest {
public:
    virtual ~LineTest() = default;
    // Called after every yield: the test takes its input as it stands now. Answers whether
    // the input changed.
    virtual bool refresh() { return false; }
    virtual bool accepts(QStringView line) = 0;
    // The text a line must contain (or must not) to be accepted, when the test is that; a line
    // too long to be kept is searched for it piece by piece.
    virtual const FoldedNeedle* searchedText() const { return nullptr; }

    // Tests that look for a text can search the bytes of a block instead of its decoded lines,
    // with exactly the same answers: the accepted lines are the lines that contain the text
    // (or, when the test keeps the others, every other line).
    virtual bool searchesBytes() const { return false; }
    virtual bool keepsContaining() const { return true; }
    // The first line at or after `from` (a line start of `block`) that contains the text.
    virtual bool nextContaining(QByteArrayView block, qsizetype from, ByteLine& line) {
        (void)block;
        (void)from;
        (void)line;
        return false;
    }
};

// A line command: what it checks before the run and which lines it accepts.
struct LineCommand {
    QString location;  // "Form1.PushButton13_Click"
    // "Extract All Lines" empties the table before its file-list check; the text commands
    // check everything first and leave a refused run's table untouched.
    bool clearRowsBeforeChecks = false;
    // Refusals of the command's own, told to the sink before the file-list check; false stops
    // the run.
    std::function<bool(ResultSink& sink)> mayRun;
    // Decides for each line; no test accepts every line.
    LineTest* test = nullptr;
};

// The frame every line command runs in: busy test, checks, columns, the file loop with
// progress, reading, the command's test and AddResult, then the progress display and the
// pointer back at rest. An unreadable file is reported and skipped.
void ExtractionRun(ExtractionContext& context, const LineCommand& command);

// "Extract All Lines".
void ExtractAllLines(ExtractionContext& context, const QString& location);

}  // namespace tallowin
