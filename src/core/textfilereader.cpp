/*
 * Opens files, reads them whole, decodes them, and splits the text into line spans.
 * OpenRegularFile checks the path and the file kind before anything is read, and treats standard
 * input specially. ReadFileBytes reads to the end; for a piped or terminal standard input it waits
 * in short polls, so the process-wide interrupt flag can stop the read. ReadTextFileText and
 * ReadTextFileLines build on it in that order, and every failure is thrown as a Failure carrying
 * DescribeFileError's text.
 */
#include "core/textfilereader.h"

#include <unistd.h>

#include <cerrno>

#include "core/blockreader.h"
#include "core/failure.h"
#include "core/paths.h"
#include "core/textdecoding.h"
#include "os/filesystem.h"

using namespace Qt::StringLiterals;

namespace tallowin {

QString DescribeFileError(int error, const QString& exactPath) {
    const QString path = ShownPath(exactPath);
    switch (error) {
        // A path component that is not a folder is reported the same way as a missing file.
        case ENOENT:
        case ENOTDIR:
            return kFileNotFoundText + u": "_s + path;
        case EACCES:
        case EPERM:
            return u"Permission denied: "_s + path;
        case EISDIR:
            return u"Is a folder, not a file: "_s + path;
        default:
            return ErrnoText(error) + u": "_s + path;
    }
}

namespace {

// Closes the descriptor when it leaves scope, so a Failure thrown mid-read does not leak it; a
// negative value holds nothing.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            TheFileSystem().close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

// One empty span with an empty text: the same result as splitting an empty text.
TextLines::TextLines() : m_spans{LineSpan{}} {}

QStringList TextLines::toStringList() const {
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) {
        lines.append(lineAt(i));
    }
    return lines;
}

// Each break position below `size` ends a line. For "a\r\nb" the CR gives span {0,1}, the LF is
// skipped, and the tail gives {3,1}. For "a\n" only {0,1} results.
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
        // CR LF counts as one line end, so it yields no empty line.
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    // This adds unterminated trailing text, or the single empty line of an empty text.
    if (start < size || spans.empty()) {
        spans.push_back({start, size - start});
    }
    return spans;
}

int OpenRegularFile(const QString& path, qint64* size) {
    // Standard input is duplicated so that closing the answer leaves descriptor 0 open; its size
    // is unknown and reported as 0.
    if (IsStandardInput(path)) {
        // A pipe or a terminal as much as a file: it is read as it comes, to its end.
        const int fd = TheFileSystem().duplicate(STDIN_FILENO);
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
    // The open does not wait for a FIFO's writer; such paths are refused below.
    FileSystem& files = TheFileSystem();
    const int fd = files.openForReading(nativePath->constData());
    if (fd < 0) {
        throw Failure(DescribeFileError(errno, path));
    }
    FileStatus info;
    if (files.status(fd, info) != 0) {
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        files.close(fd);
        throw Failure(DescribeFileError(error, path));
    }
    // The kind is checked only after the open, and the descriptor is closed before each throw.
    if (info.kind != FileKind::Regular) {
        files.close(fd);
        if (info.kind == FileKind::Directory) {
            throw Failure(DescribeFileError(EISDIR, path));
        }
        throw Failure(u"Not a regular file (a device or pipe): "_s + ShownPath(path));
    }
    if (size != nullptr) {
        *size = info.size;
    }
    return fd;
}

namespace {

// Relaxed ordering suffices: it is a lone flag, polled repeatedly.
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
        // The flags are re-checked between bounded waits, so an interrupt takes effect within one
        // step.
        if (WaitingReadsInterrupted() ||
            (cancel != nullptr && cancel->load(std::memory_order_relaxed))) {
            return false;
        }
        const int got = TheFileSystem().waitReadable(fd, 50);
        // EINTR and a timeout loop again; any other outcome leaves it to the read.
        if (got > 0 || (got < 0 && errno != EINTR)) {
            // Readable, at its end, or failed: the read says which.
            return true;
        }
    }
}

QByteArray ReadFileBytes(const QString& path) {
    qint64 size = 0;
    FileDescriptor fd(OpenRegularFile(path, &size));
    FileSystem& files = TheFileSystem();
    // OpenRegularFile lets only standard input be other than a regular file.
    FileStatus info;
    // Only standard input that is not a regular file waits; a redirected regular file is read
    // straight through.
    const bool waits = IsStandardInput(path) && files.status(fd.get(), info) == 0 &&
                       info.kind != FileKind::Regular;
    QByteArray bytes;
    // One byte more than the file has, so the end shows without growing the buffer.
    bytes.resize(qsizetype(size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file may have grown since it was measured.
            bytes.resize(bytes.size() + qMax<qsizetype>(65536, bytes.size() / 4));
        }
        // A cancelled wait ends the read and keeps what arrived so far.
        if (waits && !WaitUntilReadable(fd.get())) {
            break;
        }
        const qsizetype got =
            files.read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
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
    // Drops the unused tail, including the spare byte.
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

}  // namespace tallowin
