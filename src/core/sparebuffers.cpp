/*
 * Keeps a few large byte and text buffers in one process-wide pool so the next file can reuse them
 * instead of allocating afresh. TakeBytes and TakeText hand out a pooled buffer whose capacity
 * fits, or else a new uninitialized one. GiveBack returns a buffer to the pool only when it is
 * large and unshared, dropping the oldest spare once three are held. ReleaseSpareBuffers empties
 * both lists, and one mutex guards every access because reading threads share the pool.
 */
#include "core/sparebuffers.h"

#include <mutex>
#include <vector>

namespace tallowin {

namespace {

// Below this size the heap's own reuse serves.
constexpr qsizetype kSmallestKeptBytes = 4 * 1024 * 1024;
// A command keeps at most this many files in memory at once (one matched, two read ahead).
constexpr size_t kMostSpares = 3;

// One mutex covers both lists, so a byte request and a text request never run at the same time.
struct Spares {
    std::mutex mutex;
    std::vector<QByteArray> bytes;
    std::vector<QString> texts;
};

// A function-local static, built on first use and shared by every thread.
Spares& TheSpares() {
    static Spares spares;
    return spares;
}

// First fit, oldest spare first; the chosen buffer leaves the list and is resized within its
// capacity. An empty buffer means nothing fitted.
template <typename Buffer>
Buffer TakeFrom(std::vector<Buffer>& spares, qsizetype size) {
    for (auto it = spares.begin(); it != spares.end(); ++it) {
        if (it->capacity() >= size) {
            Buffer buffer = std::move(*it);
            spares.erase(it);
            buffer.resize(size);
            return buffer;
        }
    }
    return {};
}

template <typename Buffer>
void Keep(std::vector<Buffer>& spares, Buffer&& buffer) {
    // The threshold counts elements, not bytes: for QString, 4 MiB / 2 gives 2 Mi units. A shared
    // buffer is refused because another holder still uses its storage.
    if (buffer.capacity() < kSmallestKeptBytes / qsizetype(sizeof(typename Buffer::value_type)) ||
        !buffer.isDetached()) {
        return;
    }
    // The oldest spare is dropped first, so the pool never holds more than three of each kind.
    if (spares.size() >= kMostSpares) {
        spares.erase(spares.begin());
    }
    spares.push_back(std::move(buffer));
}

}  // namespace

QByteArray TakeBytes(qsizetype size) {
    if (size >= kSmallestKeptBytes) {
        Spares& spares = TheSpares();
        std::lock_guard lock(spares.mutex);
        QByteArray reused = TakeFrom(spares.bytes, size);
        // Requests here are at least 4 MiB, so an empty result can only mean no spare fitted.
        if (reused.size() == size) {
            return reused;
        }
    }
    return QByteArray(size, Qt::Uninitialized);
}

QString TakeText(qsizetype size) {
    // Units are doubled to bytes, so the same 4 MiB bound applies: 2 Mi units times 2 gives
    // exactly 4 MiB.
    if (size * 2 >= kSmallestKeptBytes) {
        Spares& spares = TheSpares();
        std::lock_guard lock(spares.mutex);
        QString reused = TakeFrom(spares.texts, size);
        if (reused.size() == size) {
            return reused;
        }
    }
    return QString(size, Qt::Uninitialized);
}

void GiveBack(QByteArray&& bytes) {
    Spares& spares = TheSpares();
    std::lock_guard lock(spares.mutex);
    Keep(spares.bytes, std::move(bytes));
}

void GiveBack(QString&& text) {
    Spares& spares = TheSpares();
    std::lock_guard lock(spares.mutex);
    Keep(spares.texts, std::move(text));
}

// The lists are swapped out under the lock and freed when the locals go out of scope after it, so
// other threads never wait while the memory is given back.
void ReleaseSpareBuffers() {
    Spares& spares = TheSpares();
    std::vector<QByteArray> bytes;
    std::vector<QString> texts;
    {
        std::lock_guard lock(spares.mutex);
        bytes.swap(spares.bytes);
        texts.swap(spares.texts);
    }
}

}  // namespace tallowin
