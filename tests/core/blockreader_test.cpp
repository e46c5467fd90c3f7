#include <gtest/gtest.h>

#include <QFile>
#include <random>

#include "core/blockreader.h"
#include "core/failure.h"
#include "core/textdecoding.h"
#include "core/textfilereader.h"
#include "support/qtprinters.h"
#include "support/randomtext.h"
#include "support/testfiles.h"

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
    BlockReader reader(blockBytes);
    reader.open(path, decodeBytes);
    TextBlock block;
    QStringList lines;
    int blocks = 0;
    while (reader.next(block)) {
        ++blocks;
        const QString text = block.isBytes ? DecodeSystemCodePage(block.bytes) : block.text;
        ForEachTextLine(text, block.fileIsEmpty,
                        [&](QStringView line) { lines.append(line.toString()); });
        if (block.isBytes && !block.fileIsEmpty) {
            // The byte lines must be the same lines as the decoded ones.
            QStringList byteLines;
            for (qsizetype at = 0; at < block.bytes.size();) {
                const ByteLine line = LineStartingAt(block.bytes, at);
                byteLines.append(DecodeSystemCodePage(
                    QByteArrayView(block.bytes).sliced(line.start, line.end - line.start)));
                at = line.next;
            }
            QStringList decodedLines;
            ForEachTextLine(text, false,
                            [&](QStringView line) { decodedLines.append(line.toString()); });
            EXPECT_EQ(byteLines, decodedLines);
        }
    }
    if (blockCount != nullptr) {
        *blockCount = blocks;
    }
    return lines;
}

// The reference is the whole-file reader: any block size must give exactly its lines.
TEST(BlockReaderDifferential, EveryBlockSizeGivesTheWholeFileLines) {
    TempFolder folder;
    std::mt19937 random(20261213);
    const TextEncoding encodings[] = {TextEncoding::SystemCodePage, TextEncoding::Utf8,
                                      TextEncoding::Utf16LE,        TextEncoding::Utf16BE,
                                      TextEncoding::Utf32LE,        TextEncoding::Utf32BE};
    int cases = 0;
    for (int round = 0; round < 150; ++round) {
        for (TextEncoding encoding : encodings) {
            QByteArray bytes = MarkOf(encoding) + RandomBody(random, encoding);
            if (encoding == TextEncoding::SystemCodePage && bytes.startsWith("\xEF\xBB\xBF")) {
                bytes.prepend('a');
            }
            const QString path = folder.write(u"f.txt"_s, bytes);
            const QStringList expected = ReadTextFileLines(path).toStringList();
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
    EXPECT_GT(cases, 1000);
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
    for (qsizetype blockBytes : {16, 20, 4096}) {
        EXPECT_EQ(LinesByBlocks(path, blockBytes, false), GetParam().lines) << blockBytes;
    }
}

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
        largest = qMax(largest, block.bytes.size());
        ++blocks;
    }
    EXPECT_LE(largest, 4096);
    EXPECT_GT(blocks, bytes.size() / 4096);
}

TEST(BlockReader, RefusesWhatIsNotARegularFileAsTheWholeReaderDoes) {
    TempFolder folder;
    BlockReader reader;
    for (const QString& path : {folder.path(), folder.filePath(u"missing.txt"_s), u"/dev/null"_s}) {
        QString wholeMessage;
        try {
            ReadFileBytes(path);
        } catch (const Failure& failure) {
            wholeMessage = failure.description();
        }
        ASSERT_FALSE(wholeMessage.isEmpty()) << path.toStdString();
        try {
            reader.open(path);
            ADD_FAILURE() << "opened " << path.toStdString();
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), wholeMessage);
        }
    }
}

}  // namespace
}  // namespace tallowin
