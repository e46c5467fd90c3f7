// Input: a byte choosing the byte-order mark put in front (or none) and whether blocks of bytes
// are handed over decoded, a byte for the block size, then the file's bytes.
#include <QStringList>
#include <optional>

#include "checksupport.h"
#include "core/blockreader.h"
#include "core/lines.h"
#include "core/textdecoding.h"
#include "fuzzchecks.h"

namespace tallowin::fuzz {

namespace {

const QByteArray& MarkBytes(int choice) {
    static const QByteArray marks[] = {
        {},
        QByteArray("\xEF\xBB\xBF", 3),
        QByteArray("\xFF\xFE", 2),
        QByteArray("\xFE\xFF", 2),
        QByteArray("\xFF\xFE\x00\x00", 4),
        QByteArray("\x00\x00\xFE\xFF", 4),
    };
    return marks[choice % 6];
}

// The lines of every block the reader hands over, and the text of all blocks together.
struct ReadResult {
    QStringList lines;
    QByteArray bytes;  // the blocks of bytes, joined
    QString text;      // the blocks of text, joined
};

void AddBlockLines(const TextBlock& block, TextEncoding encoding, ReadResult& result) {
    if (block.fileIsEmpty) {
        if (!block.bytes.isEmpty() || !block.text.isEmpty()) {
            Disagree("the block of an empty file holds text");
        }
        result.lines.append(QString());
        return;
    }
    if (block.isBytes ? block.bytes.isEmpty() : block.text.isEmpty()) {
        Disagree("an empty block of a file that is not empty");
    }
    if (block.isBytes) {
        const QByteArrayView bytes = block.bytes;
        result.bytes.append(bytes);
        for (qsizetype from = 0; from < bytes.size();) {
            const ByteLine line = LineStartingAt(bytes, from);
            QString decoded;
            AppendDecoded(decoded, bytes.sliced(line.start, line.end - line.start), encoding);
            result.lines.append(decoded);
            from = line.next;
        }
        return;
    }
    result.text.append(block.text);
    ForEachTextLine(block.text, false,
                    [&](QStringView line) { result.lines.append(line.toString()); });
}

ReadResult ReadBlocks(qsizetype blockBytes, bool decodeBytes) {
    BlockReader reader(blockBytes);
    reader.open(ScratchFilePath(), decodeBytes);
    ReadResult result;
    TextBlock block;
    bool lastEndedLine = true;
    while (reader.next(block)) {
        if (!lastEndedLine) {
            Disagree("a block after one that does not end with a line end");
        }
        const QString& text = block.text;
        const QByteArray& bytes = block.bytes;
        const qsizetype size = block.isBytes ? bytes.size() : text.size();
        const char16_t last =
            size == 0 ? u'\n'
                      : (block.isBytes ? char16_t(uchar(bytes.back())) : text.back().unicode());
        lastEndedLine = last == u'\n' || last == u'\r';
        AddBlockLines(block, reader.mark().encoding, result);
    }
    return result;
}

void CheckOneBlockSize(const QByteArray& file, qsizetype blockBytes, bool decodeBytes) {
    const ByteOrderMark mark = DetectByteOrderMark(file);
    const QString whole = DecodeText(file);
    QStringList expected;
    for (const LineSpan& span : SplitIntoLines(whole)) {
        expected.append(QStringView(whole).sliced(span.start, span.length).toString());
    }
    const ReadResult read = ReadBlocks(blockBytes, decodeBytes);
    if (read.lines != expected) {
        Disagree("the lines of the blocks differ from the lines of the whole text",
                 read.lines.join(u'|'), expected.join(u'|'));
    }
    if (!read.bytes.isEmpty() && read.bytes != QByteArrayView(file).sliced(mark.length)) {
        Disagree("the blocks of bytes are not the file's bytes after the mark");
    }
    if (!read.text.isEmpty() && read.text != whole) {
        Disagree("the blocks of text are not the whole text", read.text, whole);
    }
}

// A reader that splits lines longer than four blocks: pieces hold no line end, each decodes on
// its own as the whole line does, and every block's offset (and the end of a line it continues)
// points at its own bytes of the file.
void CheckSplitLines(const QByteArray& file, qsizetype blockBytes, bool decodeBytes,
                     const QStringList& expected) {
    BlockReader reader(blockBytes);
    reader.splitLinesLongerThan(4 * blockBytes);
    reader.open(ScratchFilePath(), decodeBytes);
    const QByteArrayView content = QByteArrayView(file).sliced(reader.mark().length);
    const TextEncoding encoding = reader.mark().encoding;
    auto decode = [&](qint64 from, qint64 to) {
        QString text;
        if (from < 0 || to < from || to > content.size()) {
            Disagree("an offset outside the file");
        }
        AppendDecoded(text, content.sliced(from, to - from), encoding);
        return text;
    };
    QStringList lines;
    QString joined;
    qint64 lineStart = 0;
    TextBlock block;
    std::optional<TextBlock> previous;
    auto checkPrevious = [&](qint64 end) {
        if (previous) {
            const QString text =
                previous->isBytes ? DecodeSystemCodePage(previous->bytes) : previous->text;
            if (!previous->fileIsEmpty && decode(previous->offset, end) != text) {
                Disagree("a block is not the bytes between its offset and the next one's", text,
                         decode(previous->offset, end));
            }
        }
    };
    while (reader.next(block)) {
        checkPrevious(block.offset);
        previous = block;
        const QString text = block.isBytes ? DecodeSystemCodePage(block.bytes) : block.text;
        if (!block.continuesLine) {
            lineStart = block.offset;
        }
        if (block.endsInsideLine) {
            if (text.contains(u'\n') || text.contains(u'\r')) {
                Disagree("a piece of a line holds a line end", text);
            }
            joined += text;
            continue;
        }
        QStringView rest = text;
        if (block.continuesLine) {
            const ByteLine last = LineStartingAt(rest, 0);
            lines.append(joined + rest.first(last.end).toString());
            if (decode(lineStart, block.continuedLineEnd) != lines.back()) {
                Disagree("the end of a line given in pieces is not where its text ends",
                         decode(lineStart, block.continuedLineEnd), lines.back());
            }
            joined.clear();
            rest = rest.sliced(last.next);
        }
        ForEachTextLine(rest, block.fileIsEmpty,
                        [&](QStringView line) { lines.append(line.toString()); });
    }
    checkPrevious(content.size());
    if (lines != expected) {
        Disagree("the lines of split blocks differ from the lines of the whole text",
                 lines.join(u'|'), expected.join(u'|'));
    }
}

// Text without a mark is UTF-8 where it is valid: then it decodes as Qt's own decoder does.
// (A letter goes first, since Qt's decoder drops a leading mark.)
void CheckUtf8(QByteArrayView file) {
    const QByteArray bytes = 'x' + file.toByteArray();
    const QString qtDecoded = QString::fromUtf8(bytes);
    const bool roundTrips = qtDecoded.toUtf8() == bytes;
    if (IsValidUtf8(bytes) != roundTrips) {
        Disagree("valid UTF-8 judged otherwise than by Qt's decoder", QString::fromLatin1(bytes),
                 qtDecoded);
    }
    if (roundTrips && DecodeSystemCodePage(bytes) != qtDecoded) {
        Disagree("valid UTF-8 decoded otherwise than by Qt's decoder", DecodeSystemCodePage(bytes),
                 qtDecoded);
    }
}

}  // namespace

void CheckBlockReader(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const std::uint8_t choice = input.byte();
    const qsizetype blockBytes = 16 + input.byte();
    const QByteArray file = MarkBytes(choice & 7) + input.rest().toByteArray();
    const bool decodeBytes = (choice & 8) != 0;
    CheckUtf8(file);
    WriteScratchFile(file);
    CheckOneBlockSize(file, blockBytes, decodeBytes);
    QStringList expected;
    const QString whole = DecodeText(file);
    for (const LineSpan& span : SplitIntoLines(whole)) {
        expected.append(QStringView(whole).sliced(span.start, span.length).toString());
    }
    CheckSplitLines(file, 1 + blockBytes % 7, decodeBytes, expected);
    // The smallest block puts a block edge in nearly every line; a block larger than the
    // fuzzer's inputs reads them whole (the usual size would only make each run slower).
    CheckOneBlockSize(file, 1, !decodeBytes);
    CheckOneBlockSize(file, qsizetype(16) << 10, decodeBytes);
}

}  // namespace tallowin::fuzz
