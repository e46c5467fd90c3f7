#include "core/textfilereader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/blockreader.h"
#include "core/failure.h"
#include "core/paths.h"
#include "core/textdecoding.h"

using namespace Qt::StringLiterals;

namespace tallowin {

QString DescribeFileError(int error, const QString& exactPath) {
    const QString path = ShownPath(exactPath);
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return kFileNotFoundText + u": "_s + path;
        case EACCES:
        case EPERM:
            return u"Permission denied: "_s + path;
        case EISDIR:
            return u"Is a folder, not a file: "_s + path;
        default:
            return QString::fromLocal8Bit(std::strerror(error)) + u": "_s + path;
    }
}

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

TextLines::TextLines() : m_spans{LineSpan{}} {}

QStringList TextLines::toStringList() const {
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) {
        lines.append(lineAt(i));
    }
    return lines;
}

std::vector<LineSpan> SplitIntoLines(QStringView text) {
    std::vector<LineSpan> spans;
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    // About one line per 64 characters; a rough guess saves most regrowth.
    spans.reserve(size_t(size / 64 + 1));
    qsizetype start = 0;
    for (qsizetype i = FindTextLineBreak(data, 0, size); i < size;
         i = FindTextLineBreak(data, i + 1, size)) {
        const char16_t c = data[i];
        spans.push_back({start, i - start});
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < size || spans.empty()) {
        spans.push_back({start, size - start});
    }
    return spans;
}

int OpenRegularFile(const QString& path, qint64* size) {
    if (IsStandardInput(path)) {
        // A pipe or a terminal as much as a file: it is read as it comes, to its end.
        const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            throw Failure(DescribeFileError(errno, path));
        }
        if (size != nullptr) {
            *size = 0;
        }
        return fd;
    }
    if (path.isEmpty()) {
        throw Failure(kFileNotFoundText + u": (empty path)"_s);
    }
    const std::optional<QByteArray> nativePath = NativePathBytes(path);
    if (!nativePath) {
        throw Failure(DescribeUnnamablePath(path));
    }
    // O_NONBLOCK keeps a FIFO from blocking the open; such paths are refused below.
    const int fd = ::open(nativePath->constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw Failure(DescribeFileError(errno, path));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw Failure(DescribeFileError(error, path));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode)) {
            throw Failure(DescribeFileError(EISDIR, path));
        }
        throw Failure(u"Not a regular file (a device or pipe): "_s + ShownPath(path));
    }
    if (size != nullptr) {
        *size = qint64(info.st_size);
    }
    return fd;
}

namespace {

std::atomic<bool> g_waitingReadsInterrupted{false};

}  // namespace

void InterruptWaitingReads() noexcept {
    g_waitingReadsInterrupted.store(true, std::memory_order_relaxed);
}

bool WaitingReadsInterrupted() noexcept {
    return g_waitingReadsInterrupted.load(std::memory_order_relaxed);
}

bool WaitUntilReadable(int fd, const std::atomic<bool>* cancel) {
    for (;;) {
        if (WaitingReadsInterrupted() ||
            (cancel != nullptr && cancel->load(std::memory_order_relaxed))) {
            return false;
        }
        pollfd ready{fd, POLLIN, 0};
        const int got = ::poll(&ready, 1, 50);
        if (got > 0 || (got < 0 && errno != EINTR)) {
            // Readable, at its end, or failed: the read says which.
            return true;
        }
    }
}

QByteArray ReadFileBytes(const QString& path) {
    qint64 size = 0;
    FileDescriptor fd(OpenRegularFile(path, &size));
    struct stat info {};
    const bool waits = ::fstat(fd.get(), &info) == 0 && !S_ISREG(info.st_mode);
    QByteArray bytes;
    // One byte more than the file has, so the end shows without growing the buffer.
    bytes.resize(qsizetype(size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file may have grown since it was measured.
            bytes.resize(bytes.size() + qMax<qsizetype>(65536, bytes.size() / 4));
        }
        if (waits && !WaitUntilReadable(fd.get())) {
            break;
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw Failure(DescribeFileError(errno, path));
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

QString ReadTextFileText(const QString& path) {
    QString text = DecodeText(ReadFileBytes(path));
    return text;
}

TextLines ReadTextFileLines(const QString& path) {
    QString text = ReadTextFileText(path);
    std::vector<LineSpan> spans = SplitIntoLines(text);
    return TextLines(std::move(text), std::move(spans));
}

QStringList ReadTextFileChunks(const QString& path) {
    return {ReadTextFileText(path)};
}

}  // namespace tallowin
