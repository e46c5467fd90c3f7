/*
 * Buffers text as UTF-8 and hands it to the stream in large writes, keeping the first error. write
 * and writeUtf8 append to the buffer, draining it when new text does not fit and writing text
 * larger than the buffer straight through; flush drains and then flushes the stream. writeBytes is
 * the only path to the stream, and it writes nothing after an error or once the operations halt.
 */
#include "cli/utf8output.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tallowin {

Utf8Output::Utf8Output(std::FILE* stream, const LongOperations* operations, size_t bufferSize)
    : m_stream(stream),
      m_operations(operations),
      m_buffer(bufferSize),
      m_encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless) {}

void Utf8Output::write(QStringView text) {
    const size_t needed = size_t(m_encoder.requiredSpace(text.size()));
    // requiredSpace bounds the encoded size from above, so the buffer is drained before the text
    // could overflow it.
    if (needed > m_buffer.size() - m_used) {
        drain();
    }
    // Text too large even for an empty buffer is encoded on its own; the drain above keeps it
    // after the earlier output.
    if (needed > m_buffer.size()) {
        const QByteArray bytes = m_encoder.encode(text);
        writeBytes(bytes.constData(), size_t(bytes.size()));
        return;
    }
    char* end = m_encoder.appendToBuffer(m_buffer.data() + m_used, text);
    m_used = size_t(end - m_buffer.data());
}

void Utf8Output::write(char byte) {
    if (m_used == m_buffer.size()) {
        drain();
    }
    m_buffer[m_used++] = byte;
}

void Utf8Output::writeUtf8(QByteArrayView bytes) {
    const size_t count = size_t(bytes.size());
    if (count > m_buffer.size() - m_used) {
        drain();
        if (count > m_buffer.size()) {
            writeBytes(bytes.data(), count);
            return;
        }
    }
    std::memcpy(m_buffer.data() + m_used, bytes.data(), count);
    m_used += count;
}

bool Utf8Output::flush() {
    drain();
    if (m_error == 0 && std::fflush(m_stream) != 0) {
        // fflush can fail with errno still 0; EIO is kept then so the failure never reads as 0.
        m_error = errno != 0 ? errno : EIO;
    }
    return m_error == 0;
}

void Utf8Output::drain() {
    writeBytes(m_buffer.data(), m_used);
    m_used = 0;
}

void Utf8Output::writeBytes(const char* bytes, size_t count) {
    if (m_error != 0 || count == 0) {
        return;
    }
    if (halted()) {
        m_error = EINTR;
        return;
    }
#ifdef _WIN32
    errno = 0;
    if (std::fwrite(bytes, 1, count, m_stream) != count) {
        m_error = errno != 0 ? errno : EIO;
    }
#else
    // The stream's own buffer is bypassed: stdio would go on with a write a signal cut short,
    // and block again on a pipe nobody reads.
    if (std::fflush(m_stream) != 0) {
        m_error = errno != 0 ? errno : EIO;
        return;
    }
    const int descriptor = fileno(m_stream);
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        // An EINTR before a halt loops and retries; after a halt, the check below ends the write.
        if (written < 0 && errno != EINTR) {
            m_error = errno;
            return;
        }
        if (written == 0) {
            m_error = EIO;
            return;
        }
        if (written > 0) {
            bytes += written;
            count -= size_t(written);
        }
        if (count > 0 && halted()) {
            m_error = EINTR;
            return;
        }
    }
#endif
}

}  // namespace tallowin
