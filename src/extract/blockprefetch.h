#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "core/blockreader.h"
#include "core/failure.h"
#include "core/inputreader.h"
#include "platform/services.h"

namespace tallowin {

// One file to read: its exact path, and which members of it are read when it is an archive.
struct InputRequest {
    QString path;
    QString memberExtension;  // see InputReader::open

    bool operator==(const InputRequest&) const = default;
};

// Reads the input files block by block on another thread, ahead of the command that matches
// them, so both cores work (decompressing too); blocks arrive in input order. A bounded set of
// blocks is reused, so memory does not depend on the files' sizes. When the file asked for is
// not the one being read ahead (the list was edited while the run yielded), the reads ahead
// are dropped and reading starts again at that file.
//
// A file is one or more inputs (InputReader): open() it, then nextInput() and the blocks of
// that input with next(), until nextInput() answers false.
class BlockPrefetch {
public:
    // Blocks kept in flight: read ahead, or being matched.
    static constexpr size_t kBlocks = 6;

    // With `decodeBytes`, blocks of files without a mark or with the UTF-8 mark arrive decoded.
    explicit BlockPrefetch(bool decodeBytes,
                           qsizetype blockBytes = BlockReader::kDefaultBlockBytes);
    ~BlockPrefetch();
    BlockPrefetch(const BlockPrefetch&) = delete;
    BlockPrefetch& operator=(const BlockPrefetch&) = delete;

    // Asked while waiting for the reading thread: true gives up the wait, and the file at hand
    // ends there (open answers false, nextInput false, next nullptr).
    void setGiveUp(std::function<bool()> giveUp) { m_giveUp = std::move(giveUp); }

    // Opens a file. When reading has to start again there, `following` gives the files that
    // come after it, read ahead in that order. Fails as InputReader::open does. While it
    // waits, `events` keeps the window live.
    bool open(const InputRequest& input,
              const std::function<std::vector<InputRequest>()>& following, EventYield& events);
    // Moves to the next input of the open file, answering its member name (empty for the file
    // itself); false when the file has no more. Fails when the rest of the file cannot be
    // read (a damaged archive); the file is then done.
    bool nextInput(QString& member, EventYield& events);
    // The next block of the input at hand, valid until the next call; nullptr at its end.
    // Fails with the read's failure (the input is then done; the file may have more).
    const TextBlock* next(EventYield& events);
    // The rest of the input at hand is not wanted.
    void skipRest();
    // Nothing more of the open file is wanted.
    void skipFile();

private:
    struct Item {
        enum class Kind { Opened, Input, Block, InputEnd, InputFailed, FileEnd, FileFailed };
        Kind kind = Kind::FileEnd;
        quint64 serial = 0;
        qsizetype input = 0;  // 1-based number of the input within its file
        TextBlock* block = nullptr;
        QString text;  // the member's name, or the failure
        // The read found no memory: thrown again as such on the reading thread's behalf.
        bool outOfMemory = false;

        [[noreturn]] void rethrow() const {
            if (outOfMemory) {
                throw std::bad_alloc();
            }
            throw Failure(text);
        }
    };
    // How the reading thread's work on one input ended.
    enum class InputOutcome { Done, FileSkipped, Dropped, Stopping };

    void restart(const InputRequest& input, const std::vector<InputRequest>& following);
    void work();
    InputOutcome readInput(InputReader& reader, quint64 serial, qsizetype input, quint64 generation,
                           bool singleInput, std::unique_lock<std::mutex>& lock);
    // Under the mutex: queues the item (an item of serial 0 is none) and, with `wake`, wakes
    // the consumer for everything queued since it was last woken.
    void publish(Item item, bool wake);
    // Runs `reading` unlocked and makes an item of its outcome: `kind` when it succeeds, or
    // `failedKind` with its failure.
    template <typename Reading>
    Item attempt(Item::Kind kind, Item::Kind failedKind, std::unique_lock<std::mutex>& lock,
                 Reading&& reading);
    bool take(Item& item, EventYield& events);
    void recycle(TextBlock* block);
    void release();

    const bool m_decodeBytes;
    const qsizetype m_blockBytes;
    std::vector<std::unique_ptr<TextBlock>> m_blocks;
    std::function<bool()> m_giveUp;

    std::mutex m_mutex;
    std::condition_variable m_workerWake;
    std::condition_variable m_consumerWake;
    // Shared with the worker, under the mutex.
    std::deque<InputRequest> m_requests;  // files still to open, in order
    quint64 m_nextSerial = 1;             // serial of the next file the worker opens
    quint64 m_generation = 0;             // changes when the reads ahead are dropped
    std::deque<Item> m_ready;
    std::vector<TextBlock*> m_free;
    quint64 m_skipSerial = 0;  // the worker stops reading this file's input m_skipInput
    qsizetype m_skipInput = 0;
    quint64 m_skipFileSerial = 0;  // and this file altogether
    bool m_stopping = false;
    bool m_owesWake = false;  // items were queued without waking the consumer
    std::atomic<bool> m_cancelReads{false};

    // The consumer's side.
    bool m_haveAhead = false;  // the worker will deliver m_ahead next
    InputRequest m_ahead;
    std::deque<InputRequest> m_aheadFollowing;  // and these after it
    quint64 m_openSerial = 0;
    qsizetype m_input = 0;  // the input at hand
    TextBlock* m_current = nullptr;
    bool m_inputDone = true;
    bool m_fileDone = true;
    std::thread m_worker;
};

}  // namespace tallowin
