/*
 * Wraps a descriptor so that the file system it came from closes it, repeats any read a signal
 * interrupts, and waits on pipes in 50 ms steps so a stop is seen between them. The process-wide
 * interrupt flag is set here and never cleared, so once it is set every later wait returns false
 * at once. A moved-from File holds -1 and closes nothing.
 */
#include "os/file.h"

#include <cerrno>
#include <utility>

#include "os/filesystem.h"

namespace tallowin {

namespace {

// Relaxed order is enough because the flag guards no other data; it only decides whether to keep
// waiting.
std::atomic<bool> g_waitingReadsInterrupted{false};

// How long one wait for a pipe lasts before the stop flags are looked at again.
constexpr int kWaitStepMs = 50;

}  // namespace

void InterruptWaitingReads() noexcept {
    g_waitingReadsInterrupted.store(true, std::memory_order_relaxed);
}

bool WaitingReadsInterrupted() noexcept {
    return g_waitingReadsInterrupted.load(std::memory_order_relaxed);
}

// The file system is taken at construction, so a later FileSystemOverride does not change which
// one closes this descriptor.
File::File(int fd) : m_fd(fd), m_files(&TheFileSystem()) {}

File::~File() {
    close();
}

// The file system is copied with the descriptor so that the new owner closes it through the same
// one.
File::File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_files(other.m_files) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The self-check keeps this from closing the very descriptor it is about to take.
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_files = other.m_files;
    }
    return *this;
}

void File::close() noexcept {
    if (m_fd >= 0) {
        m_files->close(m_fd);
        m_fd = -1;
    }
}

qsizetype File::read(char* into, size_t size) {
    for (;;) {
        const qsizetype got = m_files->read(m_fd, into, size);
        // Only EINTR loops. End of file (0) and every other failure go back to the caller with
        // errno as the read left it.
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

qint64 File::seek(qint64 offset, int whence) {
    return m_files->seek(m_fd, offset, whence);
}

int File::status(FileStatus& status) const {
    return m_files->status(m_fd, status);
}

bool File::waitUntilReadable(const std::atomic<bool>* cancel) const {
    for (;;) {
        if (WaitingReadsInterrupted() ||
            (cancel != nullptr && cancel->load(std::memory_order_relaxed))) {
            return false;
        }
        // A result of 0 means the step timed out, so the loop goes round and checks the stop flags
        // again; EINTR does the same.
        const int got = m_files->waitReadable(m_fd, kWaitStepMs);
        if (got > 0 || (got < 0 && errno != EINTR)) {
            // Readable, at its end, or failed: the read says which.
            return true;
        }
    }
}

bool File::readableNow() const {
    // With a timeout of 0 this polls once. A failure (-1) counts as readable, so the read that
    // follows reports it.
    return m_files->waitReadable(m_fd, 0) != 0;
}

}  // namespace tallowin
