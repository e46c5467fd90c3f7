/*
 * Reads files on a fixed pool of kDepth worker threads while the calling thread matches the
 * current one. start queues a job for the workers under m_mutex and keeps its future in m_pending,
 * which only the calling thread touches, in the order started. take waits for the oldest future
 * while letting window events run. Reads no longer wanted are waited for and their results or
 * failures thrown away, and the destructor does this before telling the workers to stop.
 */
#include "extract/readahead.h"

#include <chrono>

namespace tallowin {

namespace {

// Blocks until the read has finished, then discards its lines or its exception; a future already
// taken is skipped.
void Forget(std::future<TextLines>& lines) {
    if (!lines.valid()) {
        return;
    }
    try {
        lines.get();
    } catch (...) {
        // A read nobody asked for any more: its failure is nobody's concern.
    }
}

}  // namespace

ReadAhead::ReadAhead() {
    for (size_t i = 0; i < kDepth; ++i) {
        m_workers.emplace_back([this] { work(); });
    }
}

ReadAhead::~ReadAhead() {
    // Waiting for every pending read first leaves no queued job for the workers when they are told
    // to stop.
    dropAll();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
}

void ReadAhead::work() {
    for (;;) {
        std::packaged_task<TextLines()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // A worker returns only once it is stopping and the queue is empty, so jobs still
            // queued are run first.
            if (m_jobs.empty()) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The job runs outside the lock so the other worker can take the next job meanwhile;
        // packaged_task stores a thrown exception in the job's future.
        job();
    }
}

void ReadAhead::dropAll() {
    for (Pending& pending : m_pending) {
        Forget(pending.lines);
    }
    m_pending.clear();
}

bool ReadAhead::isReading(const QString& path) const {
    for (const Pending& pending : m_pending) {
        if (pending.path == path) {
            return true;
        }
    }
    return false;
}

void ReadAhead::start(const QString& path) {
    // A path already pending is not queued twice, so startAfter can be called for every file
    // without repeating reads.
    if (isReading(path)) {
        return;
    }
    std::packaged_task<TextLines()> job([path] { return ReadTextFileLines(path); });
    m_pending.push_back({path, job.get_future()});
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void ReadAhead::startAfter(const ListViewModel& files, qsizetype current, qsizetype fileCount) {
    // Example: with current 3, rows 4 and 5 are started, each only when below fileCount and the
    // list's size.
    for (qsizetype ahead = current + 1; ahead <= current + qsizetype(kDepth); ++ahead) {
        if (ahead < fileCount && ahead < files.size()) {
            start(files.text(ahead));
        }
    }
}

TextLines ReadAhead::take(const QString& path, EventYield& events) {
    // When the oldest read is for another path, every pending read is drained, and the new read
    // becomes the front.
    if (m_pending.empty() || m_pending.front().path != path) {
        dropAll();
        start(path);
    }
    std::future<TextLines>& lines = m_pending.front().lines;
    while (lines.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        events.waitBriefly();
    }
    // The future is moved out before pop_front destroys its Pending; get then rethrows a failure
    // of the read.
    std::future<TextLines> taken = std::move(lines);
    m_pending.pop_front();
    return taken.get();
}

}  // namespace tallowin
