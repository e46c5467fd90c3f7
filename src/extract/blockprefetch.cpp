#include "extract/blockprefetch.h"

#include <chrono>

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
    m_worker = std::thread([this] { work(); });
}

BlockPrefetch::~BlockPrefetch() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_workerWake.notify_all();
    m_worker.join();
}

void BlockPrefetch::work() {
    BlockReader reader(m_blockBytes);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workerWake.wait(lock, [this] { return m_stopping || !m_paths.empty(); });
        if (m_stopping) {
            return;
        }
        const QString path = m_paths.front();
        m_paths.pop_front();
        const quint64 serial = m_nextSerial++;
        const quint64 generation = m_generation;
        lock.unlock();
        Item opened{Item::Kind::Opened, serial, nullptr, {}};
        try {
            reader.open(path, m_decodeBytes);
        } catch (const std::bad_alloc&) {
            opened.kind = Item::Kind::Failed;
            opened.outOfMemory = true;
        } catch (const std::exception& error) {
            opened.kind = Item::Kind::Failed;
            opened.failure = DescribeException(error);
        }
        lock.lock();
        if (generation != m_generation) {
            lock.unlock();
            reader.close();
            lock.lock();
            continue;
        }
        m_ready.push_back(opened);
        m_consumerWake.notify_one();
        while (opened.kind == Item::Kind::Opened) {
            m_workerWake.wait(lock, [&] {
                return m_stopping || generation != m_generation || m_skipSerial == serial ||
                       !m_free.empty();
            });
            if (m_stopping) {
                return;
            }
            if (generation != m_generation) {
                break;
            }
            if (m_skipSerial == serial) {
                m_ready.push_back({Item::Kind::End, serial, nullptr, {}});
                m_consumerWake.notify_one();
                break;
            }
            TextBlock* block = m_free.back();
            m_free.pop_back();
            lock.unlock();
            Item item{Item::Kind::Block, serial, block, {}};
            try {
                if (!reader.next(*block)) {
                    item.kind = Item::Kind::End;
                }
            } catch (const std::bad_alloc&) {
                item.kind = Item::Kind::Failed;
                item.outOfMemory = true;
            } catch (const std::exception& error) {
                item.kind = Item::Kind::Failed;
                item.failure = DescribeException(error);
            }
            lock.lock();
            if (item.kind != Item::Kind::Block) {
                m_free.push_back(block);
                item.block = nullptr;
            }
            if (generation != m_generation) {
                if (item.block != nullptr) {
                    m_free.push_back(block);
                }
                break;
            }
            m_ready.push_back(item);
            m_consumerWake.notify_one();
            if (item.kind != Item::Kind::Block) {
                break;
            }
        }
        lock.unlock();
        reader.close();
        lock.lock();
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

void BlockPrefetch::restart(const QString& path, const QStringList& following) {
    std::lock_guard lock(m_mutex);
    ++m_generation;
    for (Item& item : m_ready) {
        if (item.block != nullptr) {
            m_free.push_back(item.block);
        }
    }
    m_ready.clear();
    m_paths.clear();
    m_paths.push_back(path);
    for (const QString& next : following) {
        m_paths.push_back(next);
    }
    // The worker gives the next file it opens this serial; older ones are of dropped reads.
    m_openSerial = m_nextSerial - 1;
    m_aheadPath = path;
    m_aheadFollowing = following;
    m_workerWake.notify_all();
}

BlockPrefetch::Item BlockPrefetch::take(EventYield& events) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        while (!m_ready.empty() && m_ready.front().serial < m_openSerial) {
            if (m_ready.front().block != nullptr) {
                m_free.push_back(m_ready.front().block);
                m_workerWake.notify_one();
            }
            m_ready.pop_front();
        }
        if (!m_ready.empty()) {
            Item item = std::move(m_ready.front());
            m_ready.pop_front();
            return item;
        }
        if (m_consumerWake.wait_for(lock, std::chrono::milliseconds(5)) ==
            std::cv_status::timeout) {
            lock.unlock();
            events.waitBriefly();
            lock.lock();
        }
    }
}

void BlockPrefetch::open(const QString& path, const std::function<QStringList()>& following,
                         EventYield& events) {
    skipRest();
    // The worker delivers files in the order it was given; anything else starts it again.
    if (m_aheadPath.isNull() || m_aheadPath != path) {
        restart(path, following ? following() : QStringList());
    }
    ++m_openSerial;
    if (!m_aheadFollowing.isEmpty()) {
        m_aheadPath = m_aheadFollowing.front();
        m_aheadFollowing.removeFirst();
    } else {
        m_aheadPath = QString();
    }
    const Item item = take(events);
    if (item.kind == Item::Kind::Failed) {
        item.rethrow();
    }
    m_fileDone = false;
}

const TextBlock* BlockPrefetch::next(EventYield& events) {
    release();
    if (m_fileDone) {
        return nullptr;
    }
    Item item = take(events);
    switch (item.kind) {
        case Item::Kind::Block:
            m_current = item.block;
            return m_current;
        case Item::Kind::Failed:
            m_fileDone = true;
            item.rethrow();
        case Item::Kind::Opened:
        case Item::Kind::End:
            break;
    }
    m_fileDone = true;
    return nullptr;
}

void BlockPrefetch::skipRest() {
    release();
    if (m_fileDone) {
        return;
    }
    m_fileDone = true;
    {
        std::lock_guard lock(m_mutex);
        m_skipSerial = m_openSerial;
        // Whatever is left of the file is dropped by the next take.
    }
    m_workerWake.notify_all();
}

}  // namespace tallowin
