#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

namespace tallowin::fuzz {

// Reports what disagreed, with the two sides when given, and aborts: the fuzzer keeps the
// input, and a replay fails.
[[noreturn]] void Disagree(const char* what, QStringView got = {}, QStringView expected = {});

// Reads an input front to back: a few bytes of parameters, then pieces of it.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size)
        : m_data(reinterpret_cast<const char*>(data)), m_size(qsizetype(size)) {}

    // The next byte, 0 once the input is used up.
    std::uint8_t byte();
    // The next `count` bytes, or as many as are left.
    QByteArrayView take(qsizetype count);
    // Everything not read yet.
    QByteArrayView rest();
    bool atEnd() const { return m_next >= m_size; }

private:
    const char* m_data;
    qsizetype m_size;
    qsizetype m_next = 0;
};

// A file of this process's own, in the temporary folder, rewritten for each input and removed
// when the process ends.
const QString& ScratchFilePath();
void WriteScratchFile(QByteArrayView bytes);

// Whether `needle` occurs in `haystack` ignoring case, found the plain way: both folded whole,
// then searched unit by unit. Nothing occurs in an empty text; the empty needle occurs at 0 in
// any other.
qsizetype PlainFoldedIndex(QStringView haystack, QStringView needle);

}  // namespace tallowin::fuzz
