#include "extract/inputwalk.h"

#include <optional>

#include "core/inputreader.h"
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

namespace {

// One walk over the input file list: each file opened by its row and read ahead on the
// reading thread, each of its inputs (the file, or each member of an archive) handed to the
// command block by block, with a yield between blocks and between members.
class InputWalker final : public InputAtHand {
public:
    InputWalker(ExtractionContext& context, ErrorTrap& trap, RunSink& runSink, const FileWalk& walk)
        : m_host(context.host),
          m_trap(trap),
          m_runSink(runSink),
          m_sink(*runSink),
          m_operation(runSink.operation()),
          m_walk(walk),
          m_events(context.platform.events),
          m_fileCount(m_host.inputFileList().size()),
          m_prefetch(walk.decodeBytes, context.blockBytes > 0 ? context.blockBytes
                                                              : BlockReader::kDefaultBlockBytes) {
        // A long wait for the reading thread (an archive's members passed over) ends at a stop.
        m_prefetch.setGiveUp([this] { return stopped(); });
    }

    void run() {
        for (qsizetype i = 0; i < m_fileCount && !stopped(); ++i) {
            if (m_walk.beforeFile) {
                m_walk.beforeFile(i);
            }
            if (m_walk.shareStep != 0) {
                m_trap.step(m_walk.shareStep, [&] { ShowShareOfFilesBegun(m_host, m_host, i); });
            }
            if (!walkFile(i) || (m_walk.afterFile && !m_walk.afterFile(i))) {
                break;
            }
        }
        if (m_trap.ranOutOfMemory() || m_sink.filledMemory()) {
            m_runSink.endForMemory();
        } else if (m_operation.stopRequested()) {
            m_operation.endStopped(
                StoppedRunSummary(m_host.resultTable().size(), m_filesBegun, m_fileCount));
        }
    }

    std::optional<InputText> textBetween(qint64 from, qint64 to) const override {
        // The window runs its events while a long line is read again, and Stop ends it.
        return m_rereader.read(m_exactPath, m_memberExtension, m_inputOrdinal, from, to, [this] {
            m_events.yield();
            return !stopped();
        });
    }

private:
    bool stopped() const {
        return m_sink.stopped() || m_operation.stopRequested() || m_trap.ranOutOfMemory();
    }

    // File `i` of the list; false when the command ends the run there.
    bool walkFile(qsizetype i) {
        // The file is opened by its row, which keeps the name's bytes; everything else
        // (captions, results, problems) names it as it is shown.
        QString exactPath;
        const bool haveRow =
            m_trap.step(m_walk.pathStep, [&] { exactPath = InputFileAt(m_host, i); });
        const QString path = ShownPath(exactPath);
        const FileStep next = m_walk.afterPath ? m_walk.afterPath(haveRow ? &path : nullptr)
                                               : (haveRow ? FileStep::Read : FileStep::Skip);
        if (next == FileStep::EndRun) {
            return false;
        }
        // A stop in the command's own yields before the file leaves the file unread.
        if (next == FileStep::Read && haveRow && !stopped()) {
            m_filesBegun = i + 1;
            m_sink.beginInput(path);
            if (open(i, exactPath)) {
                readInputs(path);
            }
            m_sink.endInput(path);
        }
        return true;
    }

    // Opens file `i` and asks for the files after it, as the list stands now, to be read ahead.
    bool open(qsizetype i, const QString& exactPath) {
        const RowList& files = m_host.inputFileList();
        const auto following = [&] {
            std::vector<InputRequest> requests;
            for (qsizetype k = i + 1; k < m_fileCount && k < files.size(); ++k) {
                const QString file = files.text(k);
                requests.push_back({file, files.memberExtension(file)});
            }
            return requests;
        };
        bool opened = false;
        m_exactPath = exactPath;
        m_memberExtension = files.memberExtension(exactPath);
        m_inputOrdinal = -1;
        return m_trap.step(m_walk.readStep, [&] {
            opened = m_prefetch.open({exactPath, m_memberExtension}, following, m_events);
        }) && opened;
    }

    // The inputs of one file: the file itself, or each member of an archive.
    void readInputs(const QString& path) {
        for (;;) {
            QString member;
            bool more = false;
            if (!m_trap.step(m_walk.readStep,
                             [&] { more = m_prefetch.nextInput(member, m_events); }) ||
                !more) {
                return;
            }
            ++m_inputOrdinal;
            const QString inputPath = member.isEmpty() ? path : path + u'/' + member;
            if (!member.isEmpty()) {
                // Between members the window runs its events, so Stop ends an archive of
                // many small members too.
                m_events.yield();
                if (stopped()) {
                    return;
                }
                if (m_walk.beforeMember) {
                    m_walk.beforeMember(inputPath, member);
                }
            }
            readBlocks(inputPath);
            if (m_walk.afterBlocks) {
                m_walk.afterBlocks(inputPath);
            }
            if (stopped()) {
                return;
            }
        }
    }

    void readBlocks(const QString& inputPath) {
        for (bool first = true;; first = false) {
            const TextBlock* block = nullptr;
            if (!m_trap.step(m_walk.readStep, [&] { block = m_prefetch.next(m_events); }) ||
                block == nullptr) {
                return;
            }
            // Between blocks the window runs its events, so Stop is seen inside a large file
            // whatever the command's own yields are.
            if (!first) {
                m_events.yield();
            }
            if (stopped() || !readBlock(*block, inputPath) || stopped()) {
                m_prefetch.skipRest();
                return;
            }
        }
    }

    // The command's own work on a block may fail outside its steps (decoding a line may find
    // no memory): that ends the file as a failed read does.
    bool readBlock(const TextBlock& block, const QString& path) {
        bool more = false;
        m_trap.step(m_walk.readStep, [&] { more = m_walk.onBlock(block, path, *this); });
        return more;
    }

    ExtractionHost& m_host;
    ErrorTrap& m_trap;
    RunSink& m_runSink;
    ResultSink& m_sink;
    LongOperation& m_operation;
    const FileWalk& m_walk;
    EventYield& m_events;
    const qsizetype m_fileCount;
    qsizetype m_filesBegun = 0;
    // The file being read, by its row, and which of its inputs is at hand.
    QString m_exactPath;
    QString m_memberExtension;
    qsizetype m_inputOrdinal = -1;
    mutable InputRereader m_rereader;
    BlockPrefetch m_prefetch;
};

}  // namespace

void WalkInputFiles(ExtractionContext& context, ErrorTrap& trap, RunSink& runSink,
                    const FileWalk& walk) {
    // Room to tell a shortage, and one report of it, when the run ends.
    HoldMemoryReserve();
    trap.holdBackOutOfMemory();
    // The walker's reading thread may find no room to start.
    std::optional<InputWalker> walker;
    if (!trap.step(walk.readStep, [&] { walker.emplace(context, trap, runSink, walk); })) {
        if (trap.ranOutOfMemory()) {
            runSink.endForMemory();
        }
        return;
    }
    walker->run();
}

}  // namespace tallowin
