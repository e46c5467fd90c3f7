#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/blockreader.h"
#include "core/errortrap.h"
#include "core/inputreader.h"
#include "extract/extractionrun.h"
#include "extract/resultsink.h"
#include "platform/longoperation.h"

namespace tallowin {

// What a command does about one file once its row has been looked up.
enum class FileStep { Read, Skip, EndRun };

// The input whose blocks a command is given.
class InputAtHand {
public:
    virtual ~InputAtHand() = default;
    // Its decoded text between two offsets of its blocks (TextBlock::offset), read again from
    // the file: for a line too long to be kept while it was searched that turns out to be a
    // result. Nothing when the run was stopped meanwhile; fails as reading fails.
    virtual std::optional<InputText> textBetween(qint64 from, qint64 to) const = 0;
};

// One walk over the input files, shared by every command: the share of files begun, the
// file's row, the command's own statements for the file, then its blocks read ahead on the
// other core. Statement numbers are each command's own; 0 leaves a statement out. The file
// is opened by its row's exact path; the `path` every function below (and the sink) is given
// is its shown form (ShownPath), for captions, results and problems.
struct FileWalk {
    int shareStep = 0;  // "ShowShareOfFilesBegun"
    int pathStep = 0;   // the file's row, which may be gone
    int readStep = 0;   // opening and reading the file
    // Byte blocks arrive decoded too (for commands that only look at text).
    bool decodeBytes = false;

    // Before anything else of file `index`.
    std::function<void(qsizetype index)> beforeFile;
    // After the row was looked up; `path` is null when it is gone. Without it, a file whose
    // row is there is read and one whose row is gone is skipped.
    std::function<FileStep(const QString* path)> afterPath;
    // A file is one input, or one per member when it is an archive. Before each member, with
    // the path that names it ("/data/2026.zip/march/a.csv") and its name in the archive: what
    // a command keeps for one file starts anew here, as it does in afterPath.
    std::function<void(const QString& path, const QString& member)> beforeMember;
    // Each block of the input in turn; false when the rest of the input is not needed. `path`
    // names the input: the file, or the member. A line too long to gather comes in pieces
    // (TextBlock::endsInsideLine), which `input` can read again whole.
    std::function<bool(const TextBlock& block, const QString& path, const InputAtHand& input)>
        onBlock;
    // After the input's last block (or the block that ended it), not after a failed open.
    std::function<void(const QString& path)> afterBlocks;
    // After every file, whatever happened to it; false ends the walk.
    std::function<bool(qsizetype index)> afterFile;
};

// The sink a run uses (the context's own, or the window's table), and the long operation the
// run is, which Stop ends. A run into the window's table holds the table while it runs; when
// another operation already holds it (an export reading it, another window's run filling it),
// the run is refused.
class RunSink {
public:
    explicit RunSink(ExtractionContext& context)
        : m_table(context.host, context.platform, context.run) {
        m_sink = context.sink != nullptr ? context.sink : &m_table;
        if (context.sink == nullptr) {
            const RowList& table = context.host.resultTable();
            m_refused = table.inUse();
            if (!m_refused) {
                m_hold.emplace(table, RowList::Use::Filling);
            }
        }
        m_operation.emplace(context.platform.operations);
    }
    // Ends the operation, then tells that memory ran short if it did: the window is at rest
    // by then.
    ~RunSink();
    RunSink(const RunSink&) = delete;
    RunSink& operator=(const RunSink&) = delete;

    ResultSink& operator*() { return *m_sink; }
    ResultSink* operator->() { return m_sink; }
    LongOperation& operation() { return *m_operation; }
    bool refused() const { return m_refused; }

    // The run ends like a stopped one because memory ran short; the results so far stay.
    // Takes no memory when there is none: the message is made after the reserve was given
    // back, and a fixed one stands in when even that fails.
    void endForMemory() noexcept;

private:
    TableSink m_table;
    ResultSink* m_sink;
    std::optional<RowList::Hold> m_hold;
    bool m_refused = false;
    std::optional<LongOperation> m_operation;
    QString m_toTell;
};

// Walks the files of the input file list as it stands when the walk begins (rows removed
// meanwhile are failed steps). A file that cannot be opened or read is reported at `readStep`
// and the walk goes on with the next. A sink that stopped ends the walk, and so does a stop
// of the run's operation, after the block at hand; the operation then ends with how far the
// run got. Running out of memory (the results filled the budget, or a statement of `trap`
// could not allocate) ends the walk the same way, told once with the results kept.
void WalkInputFiles(ExtractionContext& context, ErrorTrap& trap, RunSink& sink,
                    const FileWalk& walk);

}  // namespace tallowin
