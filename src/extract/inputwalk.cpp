#include "extract/inputwalk.h"

#include "core/memorytuning.h"
#include "core/paths.h"
#include "extract/blockprefetch.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// Stands in for the message when there is no memory to make it.
const QString kOutOfMemoryStop =
    u"Stopped: out of memory. The results found so far were kept. "_s + kWindowMemoryAdvice;

}  // namespace

RunSink::~RunSink() {
    m_operation.reset();
    m_hold.reset();
    if (m_toTell.isEmpty()) {
        return;
    }
    try {
        m_sink->tellMemoryFilled(m_toTell);
    } catch (...) {
        // The caption already says it.
    }
}

void RunSink::endForMemory() noexcept {
    ReleaseMemoryReserve();
    try {
        const qsizetype kept = m_sink->resultsKept();
        m_toTell = m_sink->filledMemory() ? MemoryFilledMessage(kept, m_sink->memoryAdvice())
                                          : OutOfMemoryMessage(kept, m_sink->memoryAdvice());
    } catch (...) {
        m_toTell = kOutOfMemoryStop;
    }
    m_operation->endStopped(m_toTell);
}

void WalkInputFiles(ExtractionContext& context, ErrorTrap& trap, RunSink& runSink,
                    const FileWalk& walk) {
    ExtractionHost& host = context.host;
    ResultSink& sink = *runSink;
    LongOperation& operation = runSink.operation();
    // Room to tell a shortage, and one report of it, when the run ends.
    HoldMemoryReserve();
    trap.holdBackOutOfMemory();
    // The command's own work on a block may fail outside its steps (decoding a line may find
    // no memory): that ends the file as a failed read does.
    const auto readBlock = [&](const TextBlock& block, const QString& path) {
        bool more = false;
        trap.step(walk.readStep, [&] { more = walk.onBlock(block, path); });
        return more;
    };
    const auto stopped = [&] {
        return sink.stopped() || operation.stopRequested() || trap.ranOutOfMemory();
    };
    qsizetype filesBegun = 0;
    EventYield& events = context.platform.events;
    const qsizetype fileCount = host.inputFileList().size();
    BlockPrefetch prefetch(walk.decodeBytes, context.blockBytes > 0
                                                 ? context.blockBytes
                                                 : BlockReader::kDefaultBlockBytes);
    for (qsizetype i = 0; i < fileCount && !stopped(); ++i) {
        if (walk.beforeFile) {
            walk.beforeFile(i);
        }
        if (walk.shareStep != 0) {
            trap.step(walk.shareStep, [&] { ShowShareOfFilesBegun(host, i); });
        }
        // The file is opened by its row, which keeps the name's bytes; everything else
        // (captions, results, problems) names it as it is shown.
        QString exactPath;
        const bool haveRow = trap.step(walk.pathStep, [&] { exactPath = InputFileAt(host, i); });
        const QString path = ShownPath(exactPath);
        const FileStep next = walk.afterPath ? walk.afterPath(haveRow ? &path : nullptr)
                                             : (haveRow ? FileStep::Read : FileStep::Skip);
        if (next == FileStep::EndRun) {
            break;
        }
        // A stop in the command's own yields before the file leaves the file unread.
        if (next == FileStep::Read && haveRow && !stopped()) {
            filesBegun = i + 1;
            sink.beginInput(path);
            // The files after this one, as the list stands now, are read ahead.
            const auto following = [&] {
                QStringList paths;
                const ListViewModel& files = host.inputFileList();
                for (qsizetype k = i + 1; k < fileCount && k < files.size(); ++k) {
                    paths.append(files.text(k));
                }
                return paths;
            };
            if (trap.step(walk.readStep, [&] { prefetch.open(exactPath, following, events); })) {
                for (bool first = true;; first = false) {
                    const TextBlock* block = nullptr;
                    if (!trap.step(walk.readStep, [&] { block = prefetch.next(events); }) ||
                        block == nullptr) {
                        break;
                    }
                    // Between blocks the window runs its events, so Stop is seen inside a
                    // large file whatever the command's own yields are.
                    if (!first) {
                        events.yield();
                    }
                    if (stopped() || !readBlock(*block, path) || stopped()) {
                        prefetch.skipRest();
                        break;
                    }
                }
                if (walk.afterBlocks) {
                    walk.afterBlocks(path);
                }
            }
            sink.endInput(path);
        }
        if (walk.afterFile && !walk.afterFile(i)) {
            break;
        }
    }
    if (trap.ranOutOfMemory() || sink.filledMemory()) {
        runSink.endForMemory();
    } else if (operation.stopRequested()) {
        operation.endStopped(StoppedRunSummary(host.resultTable().size(), filesBegun, fileCount));
    }
}

}  // namespace tallowin
