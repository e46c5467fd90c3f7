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
    // A long wait for the reading thread (an archive's members passed over) ends at a stop.
    prefetch.setGiveUp(stopped);
    // The inputs of one file: the file itself, or each member of an archive.
    const auto readInputs = [&](const QString& path) {
        for (;;) {
            QString member;
            bool more = false;
            if (!trap.step(walk.readStep, [&] { more = prefetch.nextInput(member, events); }) ||
                !more) {
                return;
            }
            const QString inputPath = member.isEmpty() ? path : path + u'/' + member;
            if (!member.isEmpty()) {
                // Between members the window runs its events, so Stop ends an archive of
                // many small members too.
                events.yield();
                if (stopped()) {
                    return;
                }
                if (walk.beforeMember) {
                    walk.beforeMember(inputPath, member);
                }
            }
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
                if (stopped() || !readBlock(*block, inputPath) || stopped()) {
                    prefetch.skipRest();
                    break;
                }
            }
            if (walk.afterBlocks) {
                walk.afterBlocks(inputPath);
            }
            if (stopped()) {
                return;
            }
        }
    };
    for (qsizetype i = 0; i < fileCount && !stopped(); ++i) {
        if (walk.beforeFile) {
            walk.beforeFile(i);
        }
        if (walk.shareStep != 0) {
            trap.step(walk.shareStep, [&] { ShowShareOfFilesBegun(host, host, i); });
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
            const ListViewModel& files = host.inputFileList();
            // The files after this one, as the list stands now, are read ahead.
            const auto following = [&] {
                std::vector<InputRequest> requests;
                for (qsizetype k = i + 1; k < fileCount && k < files.size(); ++k) {
                    const QString file = files.text(k);
                    requests.push_back({file, files.memberExtension(file)});
                }
                return requests;
            };
            bool opened = false;
            if (trap.step(walk.readStep,
                          [&] {
                              opened = prefetch.open({exactPath, files.memberExtension(exactPath)},
                                                     following, events);
                          }) &&
                opened) {
                readInputs(path);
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
