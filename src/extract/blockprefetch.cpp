#include "extract/blockprefetch.h"

#include <chrono>
#include <new>
#include <system_error>

#include "core/failure.h"
#include "platform/stopsignalset.h"

namespace tallowin {

BlockPrefetch::BlockPrefetch(bool decodeBytes, qsizetype blockBytes)
    : m_decodeBytes(decodeBytes), m_blockBytes(blockBytes) {
    for (size_t i = 0; i < kBlocks; ++i) {
        m_blocks.push_back(std::make_unique<TextBlock>());
        m_free.push_back(m_blocks.back().get());
    }
    const StopSignalsHeldBack heldBack;
    try {
        m_worker = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // A thread that cannot start is short of what a process may have (its stack, or
        // threads under a limit): the run ends as it does when memory runs out.
        throw std::bad_alloc();
    }
}

BlockPrefetch::~BlockPrefetch() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // A read waiting on a pipe lets go.
    m_cancelReads.store(true, std::memory_order_relaxed);
    m_workerWake.notify_all();
    m_worker.join();
}

template <typename Reading>
BlockPrefetch::Item BlockPrefetch::attempt(Item::Kind kind, Item::Kind failedKind,
                                           std::unique_lock<std::mutex>& lock, Reading&& reading) {
    Item item;
    item.kind = kind;
    lock.unlock();
    try {
        reading();
    } catch (const std::bad_alloc&) {
        item.kind = failedKind;
        item.outOfMemory = true;
    } catch (const std::exception& error) {
        item.kind = failedKind;
        item.text = DescribeException(error);
    }
    lock.lock();
    return item;
}

void BlockPrefetch::work() {
    InputReader reader(m_blockBytes);
    reader.setCancel(&m_cancelReads);
    // A line longer than this comes in pieces, so no line makes reading take its size.
    reader.splitLinesLongerThan(BlockReader::kLongLineBlocks * m_blockBytes);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workerWake.wait(lock, [this] { return m_stopping || !m_requests.empty(); });
        if (m_stopping) {
            return;
        }
        const InputRequest request = m_requests.front();
        m_requests.pop_front();
        const quint64 serial = m_nextSerial++;
        const quint64 generation = m_generation;
        Item opened = attempt(Item::Kind::Opened, Item::Kind::FileFailed, lock, [&] {
            reader.open(request.path, m_decodeBytes, request.memberExtension);
        });
        opened.serial = serial;
        // A file of one input goes on at once to that input, so the consumer is woken once for
        // both; an archive's next member may take long to reach.
        const bool singleInput = opened.kind == Item::Kind::Opened && reader.isSingleInput();
        if (generation == m_generation) {
            publish(opened, !singleInput);
        }
        // Members passed over are many reads apart; the file is given up between them as
        // soon as it is no longer wanted.
        const auto keepGoing = [&] {
            std::lock_guard guard(m_mutex);
            return !m_stopping && generation == m_generation && m_skipFileSerial != serial;
        };
        for (qsizetype input = 1; opened.kind == Item::Kind::Opened; ++input) {
            if (m_stopping || generation != m_generation) {
                break;
            }
            bool more = false;
            QString member;
            Item next = attempt(Item::Kind::Input, Item::Kind::FileFailed, lock,
                                [&] { more = reader.nextInput(member, keepGoing); });
            if (next.kind == Item::Kind::Input) {
                next.text = member;
            }
            if (m_stopping) {
                return;
            }
            if (generation != m_generation) {
                break;
            }
            if (next.kind == Item::Kind::Input && (!more || m_skipFileSerial == serial)) {
                next.kind = Item::Kind::FileEnd;
            }
            next.serial = serial;
            next.input = input;
            // The input's first block is woken for anyway.
            publish(next, next.kind != Item::Kind::Input || !singleInput);
            if (next.kind != Item::Kind::Input) {
                break;
            }
            const InputOutcome outcome =
                readInput(reader, serial, input, generation, singleInput, lock);
            if (outcome == InputOutcome::Stopping) {
                return;
            }
            if (outcome == InputOutcome::Dropped) {
                break;
            }
            if (outcome == InputOutcome::FileSkipped) {
                publish({Item::Kind::FileEnd, serial, input, nullptr, {}}, true);
                break;
            }
        }
        if (m_owesWake) {
            publish({}, true);
        }
        lock.unlock();
        reader.close();
        lock.lock();
    }
}

void BlockPrefetch::publish(Item item, bool wake) {
    if (item.serial != 0) {
        m_ready.push_back(std::move(item));
        m_owesWake = true;
    }
    if (wake && m_owesWake) {
        m_owesWake = false;
        m_consumerWake.notify_one();
    }
}

BlockPrefetch::InputOutcome BlockPrefetch::readInput(InputReader& reader, quint64 serial,
                                                     qsizetype input, quint64 generation,
                                                     bool singleInput,
                                                     std::unique_lock<std::mutex>& lock) {
    for (;;) {
        // What is queued is passed on before a wait, and before a read that may take long.
        publish({}, true);
        m_workerWake.wait(lock, [&] {
            return m_stopping || generation != m_generation || m_skipFileSerial == serial ||
                   (m_skipSerial == serial && m_skipInput == input) || !m_free.empty();
        });
        if (m_stopping) {
            return InputOutcome::Stopping;
        }
        if (generation != m_generation) {
            return InputOutcome::Dropped;
        }
        const bool fileSkipped = m_skipFileSerial == serial;
        if (fileSkipped || (m_skipSerial == serial && m_skipInput == input)) {
            publish({Item::Kind::InputEnd, serial, input, nullptr, {}}, true);
            return fileSkipped ? InputOutcome::FileSkipped : InputOutcome::Done;
        }
        TextBlock* block = m_free.back();
        m_free.pop_back();
        bool ended = false;
        Item item = attempt(Item::Kind::Block, Item::Kind::InputFailed, lock,
                            [&] { ended = !reader.next(*block); });
        item.serial = serial;
        item.input = input;
        if (item.kind == Item::Kind::Block && ended) {
            item.kind = Item::Kind::InputEnd;
        }
        if (item.kind == Item::Kind::Block) {
            item.block = block;
        } else {
            m_free.push_back(block);
        }
        if (generation != m_generation) {
            if (item.block != nullptr) {
                m_free.push_back(block);
            }
            return InputOutcome::Dropped;
        }
        // The end of a file's one input is told with the end of the file, which follows at
        // once.
        const bool last = item.kind != Item::Kind::Block;
        publish(item, !last || !singleInput);
        if (last) {
            return InputOutcome::Done;
        }
    }
}

void BlockPrefetch::recycle(TextBlock* block) {
    if (block == nullptr) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(block);
    }
    m_workerWake.notify_one();
}

void BlockPrefetch::release() {
    recycle(m_current);
    m_current = nullptr;
}

void BlockPrefetch::restart(const InputRequest& input, const std::vector<InputRequest>& following) {
    std::lock_guard lock(m_mutex);
    ++m_generation;
    for (Item& item : m_ready) {
        if (item.block != nullptr) {
            m_free.push_back(item.block);
        }
    }
    m_ready.clear();
    m_requests.clear();
    m_requests.push_back(input);
    m_requests.insert(m_requests.end(), following.begin(), following.end());
    // The worker gives the next file it opens this serial; older ones are of dropped reads.
    m_openSerial = m_nextSerial - 1;
    m_haveAhead = true;
    m_ahead = input;
    m_aheadFollowing.assign(following.begin(), following.end());
    m_workerWake.notify_all();
}

bool BlockPrefetch::take(Item& item, EventYield& events) {
    std::unique_lock lock(m_mutex);
    bool givingUp = false;
    for (;;) {
        while (!m_ready.empty() && m_ready.front().serial < m_openSerial) {
            if (m_ready.front().block != nullptr) {
                m_free.push_back(m_ready.front().block);
                m_workerWake.notify_one();
            }
            m_ready.pop_front();
        }
        // What was ready before the wait was given up is still taken: a failure read before a
        // stop is told.
        if (!m_ready.empty()) {
            item = std::move(m_ready.front());
            m_ready.pop_front();
            return true;
        }
        if (givingUp) {
            return false;
        }
        if (m_consumerWake.wait_for(lock, std::chrono::milliseconds(5)) ==
            std::cv_status::timeout) {
            lock.unlock();
            givingUp = m_giveUp && m_giveUp();
            if (!givingUp) {
                events.waitBriefly();
            }
            lock.lock();
        }
    }
}

bool BlockPrefetch::open(const InputRequest& input,
                         const std::function<std::vector<InputRequest>()>& following,
                         EventYield& events) {
    skipFile();
    // The worker delivers files in the order it was given; anything else starts it again.
    if (!m_haveAhead || !(m_ahead == input)) {
        restart(input, following ? following() : std::vector<InputRequest>());
    }
    ++m_openSerial;
    m_haveAhead = !m_aheadFollowing.empty();
    if (m_haveAhead) {
        m_ahead = std::move(m_aheadFollowing.front());
        m_aheadFollowing.pop_front();
    }
    m_input = 0;
    m_inputDone = true;
    m_fileDone = false;
    Item item;
    if (!take(item, events)) {
        skipFile();
        return false;
    }
    if (item.kind == Item::Kind::FileFailed) {
        m_fileDone = true;
        item.rethrow();
    }
    return true;
}

bool BlockPrefetch::nextInput(QString& member, EventYield& events) {
    skipRest();
    while (!m_fileDone) {
        Item item;
        if (!take(item, events)) {
            skipFile();
            return false;
        }
        switch (item.kind) {
            case Item::Kind::Input:
                m_input = item.input;
                m_inputDone = false;
                member = item.text;
                return true;
            case Item::Kind::FileFailed:
                m_fileDone = true;
                item.rethrow();
            case Item::Kind::FileEnd:
                m_fileDone = true;
                break;
            case Item::Kind::Block:
            case Item::Kind::InputEnd:
            case Item::Kind::InputFailed:
            case Item::Kind::Opened:
                // What is left of an input that was not wanted.
                recycle(item.block);
                break;
        }
    }
    return false;
}

const TextBlock* BlockPrefetch::next(EventYield& events) {
    release();
    if (m_inputDone) {
        return nullptr;
    }
    Item item;
    if (!take(item, events)) {
        skipFile();
        return nullptr;
    }
    switch (item.kind) {
        case Item::Kind::Block:
            m_current = item.block;
            return m_current;
        case Item::Kind::InputFailed:
            m_inputDone = true;
            item.rethrow();
        case Item::Kind::FileFailed:
            m_inputDone = true;
            m_fileDone = true;
            item.rethrow();
        case Item::Kind::FileEnd:
            m_fileDone = true;
            break;
        case Item::Kind::Opened:
        case Item::Kind::Input:
        case Item::Kind::InputEnd:
            break;
    }
    m_inputDone = true;
    return nullptr;
}

void BlockPrefetch::skipRest() {
    release();
    if (m_inputDone) {
        return;
    }
    m_inputDone = true;
    {
        std::lock_guard lock(m_mutex);
        m_skipSerial = m_openSerial;
        m_skipInput = m_input;
        // Whatever is left of the input is dropped by nextInput.
    }
    m_workerWake.notify_all();
}

void BlockPrefetch::skipFile() {
    release();
    m_inputDone = true;
    if (m_fileDone) {
        return;
    }
    m_fileDone = true;
    {
        std::lock_guard lock(m_mutex);
        m_skipFileSerial = m_openSerial;
        // Whatever is left of the file is dropped by the next take.
    }
    m_workerWake.notify_all();
}

}  // namespace tallowin
