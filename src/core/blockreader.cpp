#include "core/blockreader.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cerrno>
#include <cstring>

#include "core/failure.h"
#include "core/paths.h"
#include "core/textfilereader.h"
#include "platform/filesystem.h"

namespace tallowin {

namespace {

// The end of the last line of `data` that is surely finished: after its LF, or after a CR
// that is not the last unit read (an LF may still follow it). 0 when there is none.
template <typename Unit>
qsizetype SafeCut(const Unit* data, qsizetype size, bool atEnd) {
    if (atEnd) {
        return size;
    }
    for (qsizetype p = size - 1; p >= 0; --p) {
        if (data[p] == Unit('\n')) {
            return p + 1;
        }
        if (data[p] == Unit('\r') && p + 1 < size) {
            return p + 1;
        }
    }
    return 0;
}

// The bytes of a file open for reading, closed with the source.
class FileSource final : public ByteSource {
public:
    FileSource(int fd, QString path, const std::atomic<bool>* cancel)
        : m_fd(fd), m_path(std::move(path)), m_cancel(cancel), m_files(TheFileSystem()) {
        // Only standard input can be other than a regular file (OpenRegularFile).
        FileStatus info;
        m_waits = IsStandardInput(m_path) && m_files.status(m_fd, info) == 0 &&
                  info.kind != FileKind::Regular;
    }
    ~FileSource() override { m_files.close(m_fd); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    qsizetype read(char* into, qsizetype wanted) override {
        if (m_waits && !WaitUntilReadable(m_fd, m_cancel)) {
            return 0;
        }
        for (;;) {
            const qsizetype got = m_files.read(m_fd, into, size_t(wanted));
            if (got >= 0) {
                return got;
            }
            if (errno != EINTR) {
                throw Failure(DescribeFileError(errno, m_path));
            }
        }
    }

    bool readyNow() const override {
        if (!m_waits) {
            return true;
        }
        return m_files.waitReadable(m_fd, 0) != 0;
    }

private:
    int m_fd;
    QString m_path;
    const std::atomic<bool>* m_cancel;
    FileSystem& m_files;   // the one that opened the file closes it
    bool m_waits = false;  // a pipe or terminal, whose bytes come when they come
};

}  // namespace

qsizetype FindByteLineBreak(const char* data, qsizetype from, qsizetype size) {
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (mask != 0) {
            return i + __builtin_ctz(unsigned(mask));
        }
    }
#endif
    for (; i < size; ++i) {
        if (data[i] == '\n' || data[i] == '\r') {
            return i;
        }
    }
    return size;
}

qsizetype FindTextLineBreak(const char16_t* data, qsizetype from, qsizetype size) {
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    for (; i + 8 <= size; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr)));
        if (mask != 0) {
            return i + __builtin_ctz(unsigned(mask)) / 2;
        }
    }
#endif
    for (; i < size; ++i) {
        if (data[i] == u'\n' || data[i] == u'\r') {
            return i;
        }
    }
    return size;
}

ByteLine LineStartingAt(QByteArrayView block, qsizetype start) {
    const char* data = block.data();
    const qsizetype size = block.size();
    const qsizetype end = FindByteLineBreak(data, start, size);
    qsizetype next = end;
    if (end < size) {
        next = end + 1;
        if (data[end] == '\r' && next < size && data[next] == '\n') {
            ++next;
        }
    }
    return {start, end, next};
}

BlockReader::BlockReader(qsizetype blockBytes) : m_blockBytes(qMax<qsizetype>(16, blockBytes)) {}

BlockReader::~BlockReader() {
    close();
}

void BlockReader::open(const QString& path, bool decodeBytes) {
    close();
    m_fileSource = std::make_unique<FileSource>(OpenRegularFile(path), path, m_cancel);
    m_source = m_fileSource.get();
    begin(decodeBytes);
}

void BlockReader::open(ByteSource& source, bool decodeBytes) {
    close();
    m_source = &source;
    begin(decodeBytes);
}

void BlockReader::begin(bool decodeBytes) {
    m_decodeBytes = decodeBytes;
    m_atEnd = false;
    m_anyText = false;
    m_done = false;
    m_failure.clear();
    m_mark = {};
    m_carry.resize(0);
    m_textCarry.resize(0);
    try {
        readHead();
    } catch (...) {
        close();
        throw;
    }
}

void BlockReader::close() {
    m_source = nullptr;
    m_fileSource.reset();
    // A buffer grown for one very long line is not kept for the next file.
    if (m_carry.capacity() > 4 * m_blockBytes) {
        m_carry = QByteArray();
    }
    if (m_textCarry.capacity() > 4 * m_blockBytes) {
        m_textCarry = QString();
    }
}

qsizetype BlockReader::readSome(char* into, qsizetype wanted, bool whole) {
    qsizetype filled = 0;
    while (filled < wanted && !m_atEnd && m_failure.isEmpty()) {
        qsizetype got = 0;
        try {
            got = m_source->read(into + filled, wanted - filled);
        } catch (const Failure& failure) {
            // The whole lines read before the failure are still handed over; the failure
            // comes after them.
            if (whole) {
                throw;
            }
            m_failure = failure.description();
            break;
        }
        if (got == 0) {
            m_atEnd = true;
        }
        filled += got;
        // Lines from a slow pipe are handed over as they come.
        if (!whole && filled > 0 && !m_source->readyNow()) {
            break;
        }
    }
    return filled;
}

// The first bytes decide the decoding; the mark itself is dropped.
void BlockReader::readHead() {
    m_carry.resize(4);
    m_carry.resize(readSome(m_carry.data(), 4, true));
    m_mark = DetectByteOrderMark(m_carry);
    m_carry.remove(0, m_mark.length);
}

void BlockReader::throwFailure() {
    m_done = true;
    const QString failure = m_failure;
    m_failure.clear();
    throw Failure(failure);
}

bool BlockReader::next(TextBlock& block) {
    block.fileIsEmpty = false;
    if (!m_failure.isEmpty()) {
        throwFailure();
    }
    if (m_done || m_source == nullptr) {
        return false;
    }
    const bool bytes =
        m_mark.encoding == TextEncoding::SystemCodePage || m_mark.encoding == TextEncoding::Utf8;
    const bool got = bytes ? nextBytes(block) : nextUnits(block);
    if (got) {
        m_anyText = true;
        if (bytes && m_decodeBytes) {
            block.text.resize(0);
            AppendDecoded(block.text, block.bytes, m_mark.encoding);
            block.isBytes = false;
        }
        return true;
    }
    m_done = true;
    if (!m_anyText) {
        // An empty file (or a mark alone) is one empty line.
        m_anyText = true;
        block.isBytes = bytes && !m_decodeBytes;
        block.bytes.resize(0);
        block.text.resize(0);
        block.fileIsEmpty = true;
        return true;
    }
    return false;
}

bool BlockReader::nextBytes(TextBlock& block) {
    block.isBytes = true;
    QByteArray& buffer = block.bytes;
    qsizetype filled = m_carry.size();
    buffer.resize(qMax(m_blockBytes, filled + m_blockBytes / 2));
    std::memcpy(buffer.data(), m_carry.constData(), size_t(filled));
    m_carry.resize(0);
    qsizetype cut = 0;
    for (;;) {
        filled += readSome(buffer.data() + filled, buffer.size() - filled);
        cut = SafeCut(buffer.constData(), filled, m_atEnd);
        if (cut > 0 || m_atEnd) {
            break;
        }
        if (!m_failure.isEmpty()) {
            throwFailure();
        }
        // One line longer than the buffer: the buffer grows for this line.
        if (filled == buffer.size()) {
            buffer.resize(buffer.size() * 2);
        }
    }
    m_carry.append(buffer.constData() + cut, filled - cut);
    buffer.resize(cut);
    if (buffer.capacity() > 4 * m_blockBytes && cut <= m_blockBytes) {
        buffer.squeeze();
    }
    return cut > 0;
}

// Decodes the whole units of `raw` into `into` (appended), answering in `used` how many bytes
// it took: a unit cut by the read, or a high surrogate whose partner may follow, waits.
void BlockReader::decodeUnits(QByteArrayView raw, bool atEnd, QString& into, qsizetype& used) {
    const bool bigEndian =
        m_mark.encoding == TextEncoding::Utf16BE || m_mark.encoding == TextEncoding::Utf32BE;
    if (m_mark.encoding == TextEncoding::Utf16LE || m_mark.encoding == TextEncoding::Utf16BE) {
        used = atEnd ? raw.size() : raw.size() / 2 * 2;
        if (!atEnd && used >= 2) {
            const auto* last = reinterpret_cast<const unsigned char*>(raw.data() + used - 2);
            const char16_t unit =
                bigEndian ? char16_t((last[0] << 8) | last[1]) : char16_t(last[0] | (last[1] << 8));
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                used -= 2;
            }
        }
        AppendDecoded(into, raw.first(used), m_mark.encoding);
        return;
    }
    used = atEnd ? raw.size() : raw.size() / 4 * 4;
    AppendDecoded(into, raw.first(used), m_mark.encoding);
}

bool BlockReader::nextUnits(TextBlock& block) {
    block.isBytes = false;
    QString& text = block.text;
    // The block's own buffer is reused: the unfinished line goes first.
    text.resize(0);
    text.append(m_textCarry);
    m_textCarry.resize(0);
    qsizetype cut = 0;
    for (;;) {
        if (!m_atEnd) {
            const qsizetype carried = m_carry.size();
            m_rawBuffer.resize(carried + m_blockBytes);
            std::memcpy(m_rawBuffer.data(), m_carry.constData(), size_t(carried));
            m_rawBuffer.resize(carried + readSome(m_rawBuffer.data() + carried, m_blockBytes));
        } else {
            m_rawBuffer.resize(0);
            m_rawBuffer.append(m_carry);
        }
        qsizetype used = 0;
        decodeUnits(m_rawBuffer, m_atEnd, text, used);
        m_carry.resize(0);
        m_carry.append(QByteArrayView(m_rawBuffer).sliced(used));
        const bool allRead = m_atEnd && m_carry.isEmpty();
        cut = SafeCut(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), allRead);
        if (cut > 0 || allRead) {
            break;
        }
        if (!m_failure.isEmpty()) {
            throwFailure();
        }
    }
    m_textCarry.resize(0);
    m_textCarry.append(QStringView(text).sliced(cut));
    text.truncate(cut);
    return cut > 0;
}

}  // namespace tallowin
