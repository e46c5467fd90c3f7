#pragma once

#include <QByteArrayView>
#include <QStringEncoder>
#include <QStringView>
#include <cstdio>
#include <vector>

#include "platform/longoperation.h"

namespace tallowin {

// Writes text to a stream as UTF-8 without a mark, through a large buffer of its own, so
// millions of short results cost a few large writes. After the first failed write the rest
// is dropped and the failure is kept for the caller. Once `operations` are halted no write
// begins, and one a signal interrupts (EINTR) ends there: what was written stays, the rest is
// dropped, and the failure is EINTR. A write interrupted before the halt is tried again.
class Utf8Output final {
public:
    explicit Utf8Output(std::FILE* stream, const LongOperations* operations = nullptr,
                        size_t bufferSize = size_t(1) << 20);
    Utf8Output(const Utf8Output&) = delete;
    Utf8Output& operator=(const Utf8Output&) = delete;

    void write(QStringView text);
    void write(char byte);
    // Bytes that are already UTF-8.
    void writeUtf8(QByteArrayView bytes);
    // True once a write failed (its reader went away, the disk is full).
    bool failed() const { return m_error != 0; }
    // Hands everything buffered to the stream; false when any write so far failed.
    bool flush();
    // The errno of the first failed write, 0 when none failed.
    int error() const { return m_error; }

private:
    void drain();
    void writeBytes(const char* bytes, size_t count);

    bool halted() const { return m_operations != nullptr && m_operations->halted(); }

    std::FILE* m_stream;
    const LongOperations* m_operations;
    std::vector<char> m_buffer;
    size_t m_used = 0;
    QStringEncoder m_encoder;
    int m_error = 0;
};

}  // namespace tallowin
