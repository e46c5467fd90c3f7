#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <atomic>
#include <functional>
#include <memory>

#include "core/lines.h"
#include "core/textdecoding.h"

namespace tallowin {

// A piece of a file that holds whole lines: every line in it ends with its line end, except
// the file's last line when the file does not end with one. A CR LF pair is never split.
struct TextBlock {
    // True when the block holds the file's bytes (a file without a mark, or with the UTF-8
    // mark: UTF-8 with Windows-1252 for invalid bytes); false when it holds decoded text.
    bool isBytes = true;
    QByteArray bytes;
    QString text;
    // The file holds no text at all; it reads as one empty line.
    bool fileIsEmpty = false;
    // A line longer than a reader that splits long lines gathers comes in pieces: a block that
    // ends inside a line holds no line end at all (it is all of a piece of that line), and the
    // block after it continues that line: its first line is the rest of it (or the next piece).
    // Every block of a reader that does not split holds whole lines only.
    bool endsInsideLine = false;
    bool continuesLine = false;
    // Of a block that continues a line and holds its end: where that line's text ends in the
    // content (before its line end), counted as `offset` is.
    qint64 continuedLineEnd = 0;
    // Where the block starts in the input's content: bytes after the byte-order mark, counted
    // in the encoding read (for decoded text, the bytes its units were decoded from).
    qint64 offset = 0;
};

// Where a reader's bytes come from: a file, or the decompressed content of one.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `wanted` bytes into `into`, answering how many; 0 only at the end. Fails with
    // a Failure naming the input.
    virtual qsizetype read(char* into, qsizetype wanted) = 0;
    // Passes over up to `count` bytes, answering how many; fewer only at the end. Reads them
    // unless the source can move on without.
    virtual qint64 skip(qint64 count);
    // False when a read now would wait for bytes that have not come yet (a pipe whose writer
    // is slow): the reader then hands over the whole lines it has instead of filling a block.
    virtual bool readyNow() const { return true; }
};

// Reads a regular file in bounded blocks of whole lines, deciding the decoding from the
// byte-order mark exactly as DecodeText does for the whole file: the lines of all blocks
// together are the lines SplitIntoLines finds in that text. Memory stays about one block (plus the
// longest line) whatever the file's size; the block's buffers are reused from block to block and
// from file to file.
class BlockReader {
public:
    static constexpr qsizetype kDefaultBlockBytes = qsizetype(256) << 10;
    // How many blocks' worth of one line the extraction commands let a reader gather before
    // it hands the line over in pieces: 1 MB at the usual block size.
    static constexpr qint64 kLongLineBlocks = 4;

    explicit BlockReader(qsizetype blockBytes = kDefaultBlockBytes);
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // Opens `path`, failing as OpenRegularFile does (missing, no permission, a folder, a device
    // or FIFO). With `decodeBytes`, a file of bytes is handed over as decoded text too.
    void open(const QString& path, bool decodeBytes = false);
    // A pipe or terminal opened by path is waited on in short steps, and reads as ended once
    // `*cancel` is set (or WaitingReadsInterrupted()), so a reader that is no longer wanted
    // can be let go of. For the files opened from then on.
    void setCancel(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    // Reads the bytes of `source`, which stays the caller's and must outlive the reading, as
    // the content of one file.
    void open(ByteSource& source, bool decodeBytes = false);
    void close();
    bool isOpen() const { return m_source != nullptr; }

    // Fills `block` with the next lines; false once the file is done. A read error fails
    // with a Failure naming the path.
    bool next(TextBlock& block);

    // From now on a line that grows past `bytes` without a line end is handed over in pieces
    // (see TextBlock) instead of being gathered whole; 0 gathers every line whole.
    void splitLinesLongerThan(qint64 bytes) { m_longLineBytes = bytes; }

    // For a reader that gives no blocks: passes over `skip` bytes of the content (after the
    // byte-order mark, from where the last call left off), then reads the next `count` as they
    // are (not decoded). Asks `keepGoing` every megabyte or so; false when it said no or the
    // content ended first.
    bool readContent(qint64 skip, qint64 count, QByteArray& into,
                     const std::function<bool()>& keepGoing);

    ByteOrderMark mark() const { return m_mark; }

private:
    void begin(bool decodeBytes);
    qsizetype readSome(char* into, qsizetype wanted, bool whole = false);
    // Throws the failure the source met (once its whole lines were handed over); the input
    // is then done.
    [[noreturn]] void throwFailure();
    void readHead();
    bool nextBytes(TextBlock& block);
    bool nextUnits(TextBlock& block);
    void decodeUnits(QByteArrayView raw, bool atEnd, QString& into, qsizetype& used);

    qsizetype m_blockBytes;
    qint64 m_longLineBytes = 0;  // where a line is cut into pieces; 0: never
    bool m_insideLine = false;   // the last block ended inside a line
    qint64 m_offset = 0;         // of the next block
    qint64 m_contentRead = 0;    // bytes read after the mark (counted for decoded text only)
    std::unique_ptr<ByteSource> m_fileSource;  // the file open() opened, if any
    ByteSource* m_source = nullptr;
    const std::atomic<bool>* m_cancel = nullptr;
    bool m_decodeBytes = false;
    bool m_atEnd = false;
    bool m_anyText = false;
    bool m_done = false;
    QString m_failure;  // the source failed after the bytes read so far
    ByteOrderMark m_mark;
    QByteArray m_carry;      // bytes read but not handed over yet
    QString m_textCarry;     // decoded text not handed over yet (an unfinished line)
    QByteArray m_rawBuffer;  // raw bytes of decoded files, reused
};

// Calls `onLine(QStringView line)` for every line of the file at `path`, decoded, read block by
// block (an empty file is one empty line). Fails as BlockReader::open() and next() do.
template <typename OnLine>
void ForEachLineOfFile(const QString& path, OnLine&& onLine) {
    BlockReader reader;
    reader.open(path, true);
    TextBlock block;
    while (reader.next(block)) {
        ForEachTextLine(block.text, block.fileIsEmpty, onLine);
    }
}

}  // namespace tallowin
