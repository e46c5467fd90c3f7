#pragma once

#include <QString>
#include <QStringList>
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
#include "platform/services.h"

namespace tallowin {

// Reads the input files block by block on another thread, ahead of the command that matches
// them, so both cores work; blocks arrive in input order. A bounded set of blocks is reused, so
// memory does not depend on the files' sizes. When the file asked for is not the one being read
// ahead (the list was edited while the run yielded), the reads ahead are dropped and reading
// starts again at that file.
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

    // Opens `path`. When reading has to start again there, `following` gives the files that
    // come after it, read ahead in that order. Fails as BlockReader::open does. While it
    // waits, `events` keeps the window live.
    void open(const QString& path, const std::function<QStringList()>& following,
              EventYield& events);
    // The next block of the open file, valid until the next call; nullptr at its end. Fails
    // with the read's failure (the file is then done).
    const TextBlock* next(EventYield& events);
    // The rest of the open file is not wanted.
    void skipRest();

private:
    struct Item {
        enum class Kind { Opened, Block, End, Failed };
        Kind kind = Kind::End;
        quint64 serial = 0;
        TextBlock* block = nullptr;
        QString failure;
        // The read found no memory: thrown again as such on the reading thread's behalf.
        bool outOfMemory = false;

        [[noreturn]] void rethrow() const {
            if (outOfMemory) {
                throw std::bad_alloc();
            }
            throw Failure(failure);
        }
    };

    void restart(const QString& path, const QStringList& following);
    void work();
    Item take(EventYield& events);
    void recycle(TextBlock* block);
    void release();

    const bool m_decodeBytes;
    const qsizetype m_blockBytes;
    std::vector<std::unique_ptr<TextBlock>> m_blocks;

    std::mutex m_mutex;
    std::condition_variable m_workerWake;
    std::condition_variable m_consumerWake;
    // Shared with the worker, under the mutex.
    std::deque<QString> m_paths;  // files still to open, in order
    quint64 m_nextSerial = 1;     // serial of the next file the worker opens
    quint64 m_generation = 0;     // changes when the reads ahead are dropped
    std::deque<Item> m_ready;
    std::vector<TextBlock*> m_free;
    quint64 m_skipSerial = 0;  // the worker stops reading this file
    bool m_stopping = false;

    // The consumer's side.
    QString m_aheadPath;           // the file the worker will deliver next, if any
    QStringList m_aheadFollowing;  // and the ones after it
    quint64 m_openSerial = 0;
    TextBlock* m_current = nullptr;
    bool m_fileDone = true;
    std::thread m_worker;
};

}  // namespace tallowin
