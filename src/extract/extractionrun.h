#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

#include "core/blockreader.h"
#include "core/errortrap.h"
#include "core/textmatcher.h"
#include "extract/extractionhost.h"
#include "extract/rundescription.h"
#include "platform/platform.h"

namespace tallowin {

class ResultSink;

// Captions and widths (twips) of the results table's columns.
inline const QString kResultsCaption = QStringLiteral("Results");
inline const QString kSourceFilenameCaption = QStringLiteral("Source Filename");
inline const QString kExtractionResultsCaption = QStringLiteral("Extraction Results");
inline const QString kNoFilesMessage = QStringLiteral("No files added.");

// A run's description as it stands now. A window puts in a new one whenever the user changes a
// text, a marker, an item or an option while the run goes on; the run takes it at its next
// yield (the only time a change can happen), so an edit counts from the next line, as a box
// read at that moment would.
class LiveRun final {
public:
    explicit LiveRun(RunDescription run = {}) : m_run(std::move(run)) {}
    const RunDescription& current() const { return m_run; }
    void update(RunDescription run) {
        m_run = std::move(run);
        ++m_revision;
    }
    // Changes with every update.
    quint64 revision() const { return m_revision; }

private:
    RunDescription m_run;
    quint64 m_revision = 0;
};

// Everything one run of a command works with besides its description.
struct ExtractionContext {
    // The file list, the results table and the progress display of the window that holds them
    // (or of the command line).
    ExtractionHost& host;
    Platform& platform;
    const LiveRun& run;
    // Where results, problems and refusals go; null for the host's results table.
    ResultSink* sink = nullptr;
    // The size of the blocks files are read in; 0 for the usual size (tests use small blocks
    // to put block edges everywhere).
    qsizetype blockBytes = 0;
    // A window's flag shared by the commands it starts: a run begun while it is set does
    // nothing. Null where runs cannot overlap.
    bool* busy = nullptr;
    // The pointer the run shows as busy; null for the host's.
    BusyIndicator* pointer = nullptr;
    // Set once the program is ending; a run then stops at its next yield.
    const bool* programEnding = nullptr;
    // Set by the run once it is past the busy test and the file-list check.
    bool pastFileCheck = false;

    BusyIndicator& busyPointer() const { return pointer != nullptr ? *pointer : host; }
    bool ending() const { return programEnding != nullptr && *programEnding; }
};

// Runs the command of the context's description. `location` names the handler that started
// it in error reports ("Form1.PushButton13_Click").
void Extract(ExtractionContext& context, const QString& location);

// Appends one accepted text to the results table under the run's two options. Duplicates are
// judged on the extracted text, whichever layout the table shows.
void AddResult(Results& results, const RunDescription& options, QStringView candidate,
               const QString& path);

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

// The width a field column of records starts with.
inline constexpr int kFieldTwips = 1800;

// Empties the results table's columns and creates them from "Show source filename"; for a run
// that reads records, the field columns come as their headers are read (ResultSink::recordColumns).
void SetUpResultColumns(Results& results, bool showSourceFilename, bool records = false);

// The test of a line command.
class LineTest {
public:
    virtual ~LineTest() = default;
    // Called before the first file and after every yield: the test takes its text from the
    // description as it stands now. Answers whether the text changed.
    virtual bool refresh(const LiveRun& run) {
        (void)run;
        return false;
    }
    virtual bool accepts(QStringView line) = 0;
    // Whether the last line tested (by accepts or nextContaining) was left undecided: it is
    // no result, and the run reports it as a problem naming the line.
    virtual bool lastLineUndecided() const { return false; }
    // Whether the test can leave a line undecided at all.
    virtual bool mayLeaveUndecided() const { return false; }
    // The text a line must contain (or must not) to be accepted, when the test is that; a line
    // too long to be kept is searched for it piece by piece, with the matcher it began with
    // (the test may take a new one at a yield between the pieces).
    virtual std::shared_ptr<TextMatcher> searchedText() { return nullptr; }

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
    // The refusal of the command's own, told before the file-list check when the description
    // lacks what the command needs; none when it needs nothing.
    std::function<bool(const RunDescription& run)> lacksTexts;
    QString lacksTextsMessage;
    // The refusal of a text that cannot be used (a regular expression that does not compile),
    // told after lacksTexts; empty when the text can be used.
    std::function<QString(const RunDescription& run)> unusableText;
    // Decides for each line; no test accepts every line.
    LineTest* test = nullptr;
};

// The frame every line command runs in: busy test, checks, columns, the file loop with
// progress, reading, the command's test and AddResult, then the progress display and the
// pointer back at rest. An unreadable file is reported and skipped.
void ExtractionRun(ExtractionContext& context, const LineCommand& command);

// "Extract All Lines".
void ExtractAllLines(ExtractionContext& context, const QString& location);

// The opening steps every command takes, each at its statement number of the command's own
// table (a number of 0 leaves a step out): the busy test, the refusals of a run that lacks what
// it needs, clearing the table and setting up its columns.
class RunOpening final {
public:
    RunOpening(ExtractionContext& context, ErrorTrap& trap, ResultSink& sink, bool refused)
        : m_context(context), m_trap(trap), m_sink(sink), m_refused(refused) {}
    // The run goes on unless the window is busy with another or the results are in use; from
    // here the busy flag is set until the run ends.
    bool begin(int line);
    // Refuses the run with `message` (told at `refusalLine`) when `lacking` holds.
    bool refuses(int testLine, int refusalLine, bool lacking, const QString& message);
    bool refusesWithoutFiles(int testLine, int refusalLine);
    void clearRows(int line);
    void setUpColumns(int line);
    // The busy flag goes down.
    void end();

private:
    ExtractionContext& m_context;
    ErrorTrap& m_trap;
    ResultSink& m_sink;
    bool m_refused;
    bool m_began = false;
};

}  // namespace tallowin
