#pragma once

#include <QtGlobal>
#include <atomic>
#include <cstddef>

namespace tallowin {

class FileSystem;
struct FileStatus;

// An open descriptor and the file system that opened it, which closes it when the File ends.
// A read that a signal interrupts is made again, so no caller writes that loop itself.
class File final {
public:
    // Takes over `fd` (-1: no file), opened by TheFileSystem().
    explicit File(int fd);
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int descriptor() const { return m_fd; }

    // Up to `size` bytes; 0 at the end; -1 with errno set when the read failed.
    qsizetype read(char* into, size_t size);
    // As lseek(): the new position, or -1 with errno set.
    qint64 seek(qint64 offset, int whence);
    int status(FileStatus& status) const;

    // For a pipe or terminal: waits in short steps until a read would not block (bytes, the
    // end, or a failure); false when `*cancel` (if given) was set or WaitingReadsInterrupted()
    // meanwhile.
    bool waitUntilReadable(const std::atomic<bool>* cancel = nullptr) const;
    // Whether a read now would not wait.
    bool readableNow() const;

private:
    void close() noexcept;

    int m_fd;
    FileSystem* m_files;
};

// From now on every wait for a pipe or terminal ends as if it had nothing more to give. Only
// sets a flag, so a signal handler may call it.
void InterruptWaitingReads() noexcept;
bool WaitingReadsInterrupted() noexcept;

}  // namespace tallowin
