/*
 * Checks the block-by-block reader against the whole-file reader, which serves as the reference
 * for every file. Random files in six encodings, marked as their encoding dictates, are read with
 * several block sizes and in both decoding modes, and the lines must come out the same. A second
 * differential test turns on the splitting of long lines and also checks each block's offsets, the
 * end given for a continued line and reading spans of content again. Small fixed cases cover what
 * happens at block edges, and the last tests bound a block's size and compare the messages given
 * for paths that are not regular files.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <random>

#include "core/blockreader.h"
#include "core/failure.h"
#include "core/fileopen.h"
#include "core/textdecoding.h"
#include "support/qtprinters.h"
#include "support/randomtext.h"
#include "support/testfiles.h"
#include "support/textfilereader.h"

using namespace Qt::StringLiterals;
using tallowin::testing::MarkOf;
using tallowin::testing::RandomBody;
using tallowin::testing::TempFolder;

namespace tallowin {
namespace {

// Every line of a file read block by block, decoding byte blocks the way the whole-file
// reader does; also checks that each block holds whole lines.
QStringList LinesByBlocks(const QString& path, qsizetype blockBytes, bool decodeBytes,
                          int* blockCount = nullptr) {
    // blockBytes is the block size in bytes that the reader is given.
    BlockReader reader(blockBytes);
    // With decodeBytes false a block may come as raw bytes (isBytes), which are decoded below with
    // the system code page, as the whole-file reader would.
    reader.open(path, decodeBytes);
    TextBlock block;
    QStringList lines;
    int blocks = 0;
    while (reader.next(block)) {
        ++blocks;
        const QString text = block.isBytes ? DecodeSystemCodePage(block.bytes) : block.text;
        // fileIsEmpty is passed on because an empty file is expected to give one empty line, as
        // the EmptyFile case below shows.
        ForEachTextLine(text, block.fileIsEmpty,
                        [&](QStringView line) { lines.append(line.toString()); });
        if (block.isBytes && !block.fileIsEmpty) {
            // The byte lines must be the same lines as the decoded ones.
            QStringList byteLines;
            // LineStartingAt gives each line's text as start to end, without its line end, and
            // next as where the following line starts; the walk stops once at reaches the end of
            // the bytes.
            for (qsizetype at = 0; at < block.bytes.size();) {
                const ByteLine line = LineStartingAt(block.bytes, at);
                byteLines.append(DecodeSystemCodePage(
                    QByteArrayView(block.bytes).sliced(line.start, line.end - line.start)));
                at = line.next;
            }
            QStringList decodedLines;
            // False here, since this branch never runs for an empty file.
            ForEachTextLine(text, false,
                            [&](QStringView line) { decodedLines.append(line.toString()); });
            EXPECT_EQ(byteLines, decodedLines);
        }
    }
    // The count is written only when the caller gives a place for it.
    if (blockCount != nullptr) {
        *blockCount = blocks;
    }
    return lines;
}

// The reference is the whole-file reader: any block size must give exactly its lines.
TEST(BlockReaderDifferential, EveryBlockSizeGivesTheWholeFileLines) {
    TempFolder folder;
    // A fixed seed makes every run build the same files; a failure prints the file's bytes in hex
    // so the case can be rebuilt.
    std::mt19937 random(20261213);
    const TextEncoding encodings[] = {TextEncoding::SystemCodePage, TextEncoding::Utf8,
                                      TextEncoding::Utf16LE,        TextEncoding::Utf16BE,
                                      TextEncoding::Utf32LE,        TextEncoding::Utf32BE};
    int cases = 0;
    for (int round = 0; round < 150; ++round) {
        for (TextEncoding encoding : encodings) {
            QByteArray bytes = MarkOf(encoding) + RandomBody(random, encoding);
            // A system code page file that happened to begin with the UTF-8 mark would be read as
            // UTF-8, so a letter is put in front to keep it in the encoding being tested.
            if (encoding == TextEncoding::SystemCodePage && bytes.startsWith("\xEF\xBB\xBF")) {
                bytes.prepend('a');
            }
            const QString path = folder.write(u"f.txt"_s, bytes);
            const QStringList expected = ReadTextFileLines(path).toStringList();
            // 17 and 23 are not multiples of 2 or 4, so block edges also fall inside UTF-16 and
            // UTF-32 code units, line end pairs and multi-byte sequences; 16 and 64 fall on unit
            // boundaries.
            for (qsizetype blockBytes : {16, 17, 23, 64, 1 << 20}) {
                for (bool decode : {false, true}) {
                    ASSERT_EQ(LinesByBlocks(path, blockBytes, decode), expected)
                        << "round " << round << " block " << blockBytes << " bytes "
                        << bytes.toHex().constData();
                    ++cases;
                }
            }
        }
    }
    // 150 rounds of 6 encodings, 5 block sizes and 2 modes make 9000 when every loop runs.
    EXPECT_GT(cases, 1000);
}

// A reader that splits long lines: its blocks, pieces joined, give the whole-file reader's
// lines; a block that ends inside a line holds no line end; each piece decodes on its own as
// the whole line does; every block's offset, and the end of a line it continues, point at its
// own bytes of the file; and readContent gives those bytes back.
TEST(BlockReaderDifferential, SplitLongLinesJoinToTheWholeFileLines) {
    TempFolder folder;
    std::mt19937 random(20261214);
    const TextEncoding encodings[] = {TextEncoding::SystemCodePage, TextEncoding::Utf8,
                                      TextEncoding::Utf16LE,        TextEncoding::Utf16BE,
                                      TextEncoding::Utf32LE,        TextEncoding::Utf32BE};
    int pieces = 0;
    for (int round = 0; round < 120; ++round) {
        for (TextEncoding encoding : encodings) {
            QByteArray bytes = MarkOf(encoding) + RandomBody(random, encoding);
            if (encoding == TextEncoding::SystemCodePage && bytes.startsWith("\xEF\xBB\xBF")) {
                bytes.prepend('a');
            }
            // Block offsets and continuedLineEnd count from the first byte after the mark, so the
            // checks below compare against content, not bytes.
            const qsizetype markLength = DetectByteOrderMark(bytes).length;
            const QByteArray content = bytes.sliced(markLength);
            const QString path = folder.write(u"f.txt"_s, bytes);
            const QStringList expected = ReadTextFileLines(path).toStringList();
            for (qsizetype blockBytes : {16, 17, 23}) {
                BlockReader reader(blockBytes);
                // Only lines longer than four blocks come in pieces: with 16-byte blocks, lines of
                // more than 64 bytes.
                reader.splitLinesLongerThan(4 * blockBytes);
                reader.open(path, false);
                QStringList lines;
                QString joined;  // the text of the line given in pieces so far
                bool inside = false;
                qint64 lineStart = 0;
                std::vector<TextBlock> blocks;
                TextBlock block;
                while (reader.next(block)) {
                    blocks.push_back(block);
                    const QString text =
                        block.isBytes ? DecodeSystemCodePage(block.bytes) : block.text;
                    // A block continues a line exactly when the block before it ended inside that
                    // line.
                    ASSERT_EQ(block.continuesLine, inside) << round;
                    if (!block.continuesLine) {
                        // lineStart keeps the offset of a long line's first piece, the start of
                        // the range rechecked once the line ends.
                        lineStart = block.offset;
                    }
                    // A piece holds no line end, so it is added to the line as it is and the next
                    // block must continue it.
                    if (block.endsInsideLine) {
                        ++pieces;
                        EXPECT_FALSE(text.contains(u'\n') || text.contains(u'\r'));
                        joined += text;
                        inside = true;
                        continue;
                    }
                    QStringView rest = text;
                    if (inside) {
                        // The rest begins with the long line's last part: last.end is where that
                        // part's text ends and last.next is past its line end.
                        const ByteLine last = LineStartingAt(rest, 0);
                        lines.append(joined + rest.first(last.end).toString());
                        // The line's end is where its text ends in the file.
                        QString lineAgain;
                        // Decoding content from lineStart to continuedLineEnd must give the joined
                        // line, so continuedLineEnd is a content offset just before the line end.
                        AppendDecoded(lineAgain,
                                      content.sliced(lineStart, block.continuedLineEnd - lineStart),
                                      reader.mark().encoding);
                        EXPECT_EQ(lineAgain, lines.back()) << round;
                        rest = rest.sliced(last.next);
                        joined.clear();
                        inside = false;
                    }
                    // Whatever follows the long line's end in this block is split into lines as
                    // usual.
                    ForEachTextLine(rest, block.fileIsEmpty,
                                    [&](QStringView line) { lines.append(line.toString()); });
                }
                ASSERT_EQ(lines, expected) << "round " << round << " block " << blockBytes
                                           << " bytes " << bytes.toHex().constData();
                // Each block is the bytes between its offset and the next one's.
                for (size_t k = 0; k < blocks.size(); ++k) {
                    const qint64 from = blocks[k].offset;
                    // The last block runs to the end of the content, so the blocks together cover
                    // every content byte once.
                    const qint64 to = k + 1 < blocks.size() ? blocks[k + 1].offset : content.size();
                    QString decoded;
                    AppendDecoded(decoded, content.sliced(from, to - from), reader.mark().encoding);
                    const QString text =
                        blocks[k].isBytes ? DecodeSystemCodePage(blocks[k].bytes) : blocks[k].text;
                    // An empty file's block is compared as no text at all.
                    EXPECT_EQ(decoded, blocks[k].fileIsEmpty ? QString() : text) << round;
                }
                // readContent goes on from where it left off.
                if (content.size() >= 3) {
                    BlockReader again(blockBytes);
                    again.open(path, false);
                    QByteArray span;
                    const qsizetype third = content.size() / 3;
                    // readContent's first argument counts from where the last read ended: with 10
                    // bytes of content, third is 3, the first call gives bytes 3 to 5, the second
                    // skips byte 6 and gives bytes 7 to 9, and the third finds nothing left and
                    // returns false.
                    ASSERT_TRUE(again.readContent(third, third, span, {}));
                    EXPECT_EQ(span, content.sliced(third, third));
                    ASSERT_TRUE(again.readContent(1, content.size() - 2 * third - 1, span, {}));
                    EXPECT_EQ(span, content.sliced(2 * third + 1));
                    EXPECT_FALSE(again.readContent(0, 1, span, {}));
                }
            }
        }
    }
    // Makes sure the random files held enough long lines for the splitting to be tested.
    EXPECT_GT(pieces, 500);
}

struct EdgeCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class BlockReaderEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(BlockReaderEdges, SmallBlocksGiveTheseLines) {
    TempFolder folder;
    const QString path = folder.write(u"f.txt"_s, GetParam().bytes);
    // Blocks of 16 and 20 bytes put an edge at each case's critical byte; 4096 holds every case in
    // one block.
    for (qsizetype blockBytes : {16, 20, 4096}) {
        EXPECT_EQ(LinesByBlocks(path, blockBytes, false), GetParam().lines) << blockBytes;
    }
}

// The four cases without text each give one empty line, and a lone CR at the end closes the line
// without adding an empty one after it.
INSTANTIATE_TEST_SUITE_P(
    Edges, BlockReaderEdges,
    ::testing::Values(
        EdgeCase{"EmptyFile", "", {u""_s}}, EdgeCase{"MarkAlone", "\xEF\xBB\xBF", {u""_s}},
        EdgeCase{"Utf16MarkAlone", "\xFF\xFE", {u""_s}}, EdgeCase{"LoneLineEnd", "\n", {u""_s}},
        // CR at the 16th byte, LF at the 17th: one line end, not two.
        EdgeCase{"CrLfAcrossTheEdge", "aaaaaaaaaaaaaaa\r\nb", {u"aaaaaaaaaaaaaaa"_s, u"b"_s}},
        EdgeCase{"LineLongerThanABlock",
                 "0123456789012345678901234567890123456789\r\nend\r\n",
                 {u"0123456789012345678901234567890123456789"_s, u"end"_s}},
        // A two-byte character cut by the 16-byte edge stays whole.
        EdgeCase{
            "SequenceAcrossTheEdge", "aaaaaaaaaaaaaaa\xC3\xA9\n", {u"aaaaaaaaaaaaaaa\u00E9"_s}},
        EdgeCase{"InvalidByteAtTheEdge", "aaaaaaaaaaaaaaa\xE9\n", {u"aaaaaaaaaaaaaaa\u00E9"_s}},
        EdgeCase{"LoneCrAtTheEnd", "a\r", {u"a"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockReader, MemoryStaysAboutOneBlockOnAManyLineFile) {
    TempFolder folder;
    QByteArray bytes;
    // Each line is at most 12 bytes, so 20000 lines need far more than one 4096-byte block.
    for (int i = 0; i < 20000; ++i) {
        bytes += "line " + QByteArray::number(i) + "\r\n";
    }
    const QString path = folder.write(u"f.txt"_s, bytes);
    BlockReader reader(4096);
    reader.open(path);
    TextBlock block;
    qsizetype largest = 0;
    int blocks = 0;
    while (reader.next(block)) {
        // The size is taken from the bytes a block holds.
        largest = qMax(largest, block.bytes.size());
        ++blocks;
    }
    EXPECT_LE(largest, 4096);
    // More blocks than a file of this size needs if every block were full: a block holding whole
    // lines is seldom filled to its last byte.
    EXPECT_GT(blocks, bytes.size() / 4096);
}

TEST(BlockReader, RefusesWhatIsNotARegularFileAsTheWholeReaderDoes) {
    TempFolder folder;
    // One reader is reused across all three paths, so a refused open must not keep it from
    // refusing the next.
    BlockReader reader;
    for (const QString& path : {folder.path(), folder.filePath(u"missing.txt"_s), u"/dev/null"_s}) {
        QString wholeMessage;
        try {
            // The whole-file reader must refuse each path with a Failure; its description is the
            // message the block reader must repeat exactly.
            ReadFileBytes(path);
        } catch (const Failure& failure) {
            wholeMessage = failure.description();
        }
        ASSERT_FALSE(wholeMessage.isEmpty()) << path.toStdString();
        try {
            reader.open(path);
            // Reached only when open returns instead of throwing.
            ADD_FAILURE() << "opened " << path.toStdString();
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), wholeMessage);
        }
    }
}

}  // namespace
}  // namespace tallowin
