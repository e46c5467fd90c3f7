#include "core/blockreader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/failure.h"
#include "core/fileopen.h"
#include "core/paths.h"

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

// Where a piece of a long line of bytes ends: before a CR (an LF may follow it) and before a
// character whose bytes are not all there, so each piece decodes as the whole line would. The
// last byte read is always kept back, so the line's last piece is never empty.
qsizetype PieceEnd(const char* data, qsizetype filled) {
    qsizetype end = filled - 1;
    if (end > 1 && data[end - 1] == '\r') {
        --end;
    }
    qsizetype lead = end - 1;
    while (lead > 0 && lead > end - 4 && (static_cast<unsigned char>(data[lead]) & 0xC0) == 0x80) {
        --lead;
    }
    const auto first = static_cast<unsigned char>(data[lead]);
    const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (lead > 0 && lead + length > end) {
        end = lead;
    }
    return end;
}

// The same for decoded text: before a CR, and never between the two units of a pair.
qsizetype PieceEnd(const char16_t* data, qsizetype filled) {
    qsizetype end = filled - 1;
    if (end > 1 && data[end - 1] == u'\r') {
        --end;
    }
    if (end > 1 && QChar::isHighSurrogate(data[end - 1])) {
        --end;
    }
    return end;
}

// The bytes `text` was decoded from, in a UTF-16 or UTF-32 encoding: each unit two bytes, or
// each character four.
qint64 EncodedLength(QStringView text, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        return 2 * qint64(text.size());
    }
    qint64 characters = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) {
            --characters;
        }
    }
    return 4 * characters;
}

// The bytes of a file open for reading, closed with the source.
class FileSource final : public ByteSource {
public:
    FileSource(File file, QString path, const std::atomic<bool>* cancel)
        : m_file(std::move(file)),
          m_path(std::move(path)),
          m_cancel(cancel),
          m_waits(ReadsAsTheyCome(m_path, m_file)) {}

    qsizetype read(char* into, qsizetype wanted) override {
        if (m_waits && !m_file.waitUntilReadable(m_cancel)) {
            return 0;
        }
        const qsizetype got = m_file.read(into, size_t(wanted));
        if (got < 0) {
            throw Failure(DescribeFileError(errno, m_path));
        }
        return got;
    }

    bool readyNow() const override { return !m_waits || m_file.readableNow(); }

    // A regular file moves on without reading.
    qint64 skip(qint64 count) override {
        if (m_waits) {
            return ByteSource::skip(count);
        }
        const qint64 at = m_file.seek(0, SEEK_CUR);
        const qint64 end = m_file.seek(0, SEEK_END);
        if (at < 0 || end < 0) {
            throw Failure(DescribeFileError(errno, m_path));
        }
        const qint64 to = qMin(end, at + count);
        if (m_file.seek(to, SEEK_SET) < 0) {
            throw Failure(DescribeFileError(errno, m_path));
        }
        return to - at;
    }

private:
    File m_file;
    QString m_path;
    const std::atomic<bool>* m_cancel;
    bool m_waits;  // a pipe or terminal, whose bytes come when they come
};

}  // namespace

qint64 ByteSource::skip(qint64 count) {
    char scratch[65536];
    qint64 skipped = 0;
    while (skipped < count) {
        const qsizetype got =
            read(scratch, qsizetype(qMin<qint64>(count - skipped, sizeof scratch)));
        if (got == 0) {
            break;
        }
        skipped += got;
    }
    return skipped;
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
    m_insideLine = false;
    m_offset = 0;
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
    m_contentRead = m_carry.size();
}

void BlockReader::throwFailure() {
    m_done = true;
    const QString failure = m_failure;
    m_failure.clear();
    throw Failure(failure);
}

bool BlockReader::readContent(qint64 skip, qint64 count, QByteArray& into,
                              const std::function<bool()>& keepGoing) {
    into.resize(0);
    // The first bytes were read to find the mark; what follows it comes first.
    const qsizetype headSkipped = qsizetype(qMin<qint64>(skip, m_carry.size()));
    m_carry.remove(0, headSkipped);
    qint64 toSkip = skip - headSkipped;
    constexpr qint64 kStep = qint64(1) << 20;
    while (toSkip > 0) {
        if (keepGoing && !keepGoing()) {
            return false;
        }
        const qint64 skipped = m_source->skip(qMin(toSkip, kStep));
        if (skipped == 0) {
            return false;
        }
        toSkip -= skipped;
    }
    const qsizetype headTaken = qsizetype(qMin<qint64>(count, m_carry.size()));
    into.append(QByteArrayView(m_carry).first(headTaken));
    m_carry.remove(0, headTaken);
    while (into.size() < count) {
        if (keepGoing && !keepGoing()) {
            return false;
        }
        const qsizetype filled = into.size();
        const qsizetype wanted = qsizetype(qMin<qint64>(count - filled, kStep));
        into.resize(filled + wanted);
        const qsizetype got = m_source->read(into.data() + filled, wanted);
        into.resize(filled + got);
        if (got == 0) {
            return false;
        }
    }
    return true;
}

bool BlockReader::next(TextBlock& block) {
    block.fileIsEmpty = false;
    block.continuesLine = m_insideLine;
    block.endsInsideLine = false;
    block.offset = m_offset;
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
        // One line longer than the buffer: the buffer grows for this line, up to where the
        // line is handed over in pieces.
        if (filled == buffer.size()) {
            // Once a line is known to be that long, each piece is one block.
            if (m_longLineBytes > 0 && (m_insideLine || filled >= m_longLineBytes)) {
                cut = PieceEnd(buffer.constData(), filled);
                block.endsInsideLine = true;
                break;
            }
            buffer.resize(buffer.size() * 2);
        }
    }
    if (block.continuesLine && !block.endsInsideLine) {
        block.continuedLineEnd = m_offset + FindByteLineBreak(buffer.constData(), 0, cut);
    }
    m_insideLine = block.endsInsideLine;
    m_offset += cut;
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
            const qsizetype got = readSome(m_rawBuffer.data() + carried, m_blockBytes);
            m_contentRead += got;
            m_rawBuffer.resize(carried + got);
        } else {
            m_rawBuffer.resize(0);
            m_rawBuffer.append(m_carry);
        }
        qsizetype used = 0;
        decodeUnits(m_rawBuffer, m_atEnd, text, used);
        m_carry.resize(0);
        m_carry.append(QByteArrayView(m_rawBuffer).sliced(used));
        const bool allRead = m_atEnd && m_carry.isEmpty();
        const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
        cut = SafeCut(units, text.size(), allRead);
        if (cut > 0 || allRead) {
            break;
        }
        if (!m_failure.isEmpty()) {
            throwFailure();
        }
        if (m_longLineBytes > 0 && (m_insideLine || 2 * qint64(text.size()) >= m_longLineBytes)) {
            cut = PieceEnd(units, text.size());
            block.endsInsideLine = true;
            break;
        }
    }
    // At the very end a unit may be cut short (an odd byte): the content read so far is
    // then where the text ends.
    const bool toTheEnd = m_atEnd && m_carry.isEmpty() && cut == text.size();
    if (block.continuesLine && !block.endsInsideLine) {
        const qsizetype lineEnd =
            FindTextLineBreak(reinterpret_cast<const char16_t*>(text.utf16()), 0, cut);
        block.continuedLineEnd =
            toTheEnd && lineEnd == cut
                ? m_contentRead
                : m_offset + EncodedLength(QStringView(text).first(lineEnd), m_mark.encoding);
    }
    m_insideLine = block.endsInsideLine;
    m_offset = toTheEnd ? m_contentRead
                        : m_offset + EncodedLength(QStringView(text).first(cut), m_mark.encoding);
    m_textCarry.resize(0);
    m_textCarry.append(QStringView(text).sliced(cut));
    text.truncate(cut);
    return cut > 0;
}

}  // namespace tallowin
