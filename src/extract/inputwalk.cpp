#include "extract/inputwalk.h"

#include "core/paths.h"
#include "extract/blockprefetch.h"

namespace tallowin {

void WalkInputFiles(ExtractionContext& context, ErrorTrap& trap, RunSink& runSink,
                    const FileWalk& walk) {
    ExtractionHost& host = context.host;
    ResultSink& sink = *runSink;
    LongOperation& operation = runSink.operation();
    const auto stopped = [&] { return sink.stopped() || operation.stopRequested(); };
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
                    if (stopped() || !walk.onBlock(*block, path) || stopped()) {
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
    if (operation.stopRequested()) {
        operation.endStopped(StoppedRunSummary(host.resultTable().size(), filesBegun, fileCount));
    }
}

}  // namespace tallowin
