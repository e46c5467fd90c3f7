#include <gtest/gtest.h>

#include <QFile>
#include <random>

#include "core/blockreader.h"
#include "core/failure.h"
#include "core/textdecoding.h"
#include "core/textfilereader.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;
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
                const ByteLineSpan line = ByteLineAt(block.bytes, at);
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

// Random text made of the pieces where block edges can go wrong: every line end, CR LF pairs,
// multi-byte UTF-8, invalid bytes, surrogate pairs, long lines.
QByteArray RandomBody(std::mt19937& random, TextEncoding encoding) {
    static const char16_t* const kPieces[] = {
        u"a",    u"Z", u"\r",     u"\n",   u"\r\n",       u"\r\r\n",
        u"\n\r", u"é", u"\u20AC", u"日本", u"\U0001F600", u"xxxxxxxxxxxxxxxx"};
    QString text;
    const int pieces = int(random() % 60);
    for (int i = 0; i < pieces; ++i) {
        text += QString::fromUtf16(kPieces[random() % std::size(kPieces)]);
    }
    switch (encoding) {
        case TextEncoding::SystemCodePage:
        case TextEncoding::Utf8: {
            QByteArray bytes = text.toUtf8();
            // A few invalid bytes and cut sequences, which read as Windows-1252.
            for (int k = int(random() % 4); k > 0; --k) {
                const char invalid[] = {char(0x80), char(0xC3), char(0xE2), char(0xFF), char(0x9D)};
                bytes.insert(qsizetype(random() % (bytes.size() + 1)), invalid[random() % 5]);
            }
            return bytes;
        }
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE: {
            QByteArray bytes;
            for (QChar c : text) {
                const char16_t u = c.unicode();
                const char hi = char(u >> 8), lo = char(u & 0xFF);
                bytes.append(encoding == TextEncoding::Utf16BE ? hi : lo);
                bytes.append(encoding == TextEncoding::Utf16BE ? lo : hi);
            }
            if (random() % 4 == 0) {
                bytes.append(char(0x41));  // an odd byte at the end
            }
            if (random() % 4 == 0 && bytes.size() >= 2) {
                // A lone high surrogate somewhere.
                const qsizetype at = qsizetype(random() % (bytes.size() / 2)) * 2;
                bytes.insert(at, encoding == TextEncoding::Utf16BE ? QByteArray("\xD8\x01", 2)
                                                                   : QByteArray("\x01\xD8", 2));
            }
            return bytes;
        }
        case TextEncoding::Utf32LE:
        case TextEncoding::Utf32BE: {
            QByteArray bytes;
            for (char32_t cp : text.toUcs4()) {
                char b[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), char((cp >> 16) & 0xFF),
                             char(cp >> 24)};
                if (encoding == TextEncoding::Utf32BE) {
                    std::swap(b[0], b[3]);
                    std::swap(b[1], b[2]);
                }
                bytes.append(b, 4);
            }
            if (random() % 4 == 0) {
                bytes.append("\x41\x00", 2);  // a cut unit at the end
            }
            return bytes;
        }
    }
    return {};
}

QByteArray MarkOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::SystemCodePage:
            return {};
        case TextEncoding::Utf8:
            return "\xEF\xBB\xBF";
        case TextEncoding::Utf16LE:
            return "\xFF\xFE";
        case TextEncoding::Utf16BE:
            return "\xFE\xFF";
        case TextEncoding::Utf32LE:
            return QByteArray("\xFF\xFE\x00\x00", 4);
        case TextEncoding::Utf32BE:
            return QByteArray("\x00\x00\xFE\xFF", 4);
    }
    return {};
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
