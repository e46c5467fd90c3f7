#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>
#include <vector>

namespace tallowin {

// Lines end at LF, CR LF or a lone CR, in bytes and in decoded text alike.

struct LineSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The lines of a whole text: a final line end adds no empty line, and an empty text is one
// empty line.
std::vector<LineSpan> SplitIntoLines(QStringView text);

// One line of a block of bytes: [start, end) without its line end; `next` is where the
// following line starts (the block's size after the last line).
struct ByteLine {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

// The line of `block` that begins at `start` (< block.size()).
ByteLine LineStartingAt(QByteArrayView block, qsizetype start);
// The same in decoded text, positions in units.
ByteLine LineStartingAt(QStringView block, qsizetype start);

// The line of `block` that holds position `at` (a character of the line, or the first of the
// line end that ends it), looking back for its start no further than `floor`, a line start.
ByteLine LineAround(QByteArrayView block, qsizetype floor, qsizetype at);

// How many line ends (LF, CR LF, or a lone CR) a block holds.
qsizetype CountLineEnds(QByteArrayView block);
qsizetype CountLineEnds(QStringView block);

// Position of the first CR or LF at or after `from`, or `size`.
qsizetype FindByteLineBreak(const char* data, qsizetype from, qsizetype size);
qsizetype FindTextLineBreak(const char16_t* data, qsizetype from, qsizetype size);

// Calls `onLine(QStringView line)` for every line of a block of text, and once with an empty
// line for the block of an empty file.
template <typename OnLine>
void ForEachTextLine(QStringView text, bool fileIsEmpty, OnLine&& onLine) {
    if (fileIsEmpty) {
        onLine(QStringView());
        return;
    }
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = FindTextLineBreak(data, start, size);
        onLine(text.sliced(start, end - start));
        if (end < size && data[end] == u'\r' && end + 1 < size && data[end + 1] == u'\n') {
            ++end;
        }
        start = end + 1;
    }
}

}  // namespace tallowin
