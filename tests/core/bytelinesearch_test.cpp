/*
 * Tests a byte-level line search against a reference that decodes the whole block with
 * DecodeSystemCodePage and looks for the search text in each line with FoldedNeedle. FoundLines
 * walks the block with ByteLineSearch::nextMatchingLine, resuming each search at the found line's
 * next offset. ReferenceLines splits the decoded text with SplitIntoLines. Fixed cases pin the
 * expected lines for both paths, and random blocks from test::RandomBytes compare the two.
 * LineStartingAt and CountLineEnds are checked for where lines are cut and how many line ends a
 * block holds.
 */
#include "core/bytelinesearch.h"

#include <gtest/gtest.h>

#include "core/lines.h"
#include "core/textdecoding.h"
#include "core/textsearch.h"
#include "support/qtprinters.h"
#include "support/randombytes.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// Shows a ByteLine as the half-open range [start, end) of its text plus next, the offset just past
// its line end.
void PrintTo(const ByteLine& line, std::ostream* out) {
    *out << "[" << line.start << ", " << line.end << ") next " << line.next;
}

// All three fields must match, so a line end counted with the wrong width (CR LF as one byte, say)
// fails even when the text range is right.
bool operator==(const ByteLine& a, const ByteLine& b) {
    return a.start == b.start && a.end == b.end && a.next == b.next;
}

namespace {

// The decoded text of every line the search finds in the block, in order.
QStringList FoundLines(const ByteLineSearch& search, QByteArrayView block) {
    QStringList found;
    ByteLine line;
    // Each search begins at from and the next one resumes at line.next, past the found line's end;
    // the loop stops at the block's end or when no further line matches.
    for (qsizetype from = 0; from < block.size() && search.nextMatchingLine(block, from, line);
         from = line.next) {
        // A found line must not start before the search offset, and next must lie beyond start so
        // that from moves forward every round.
        EXPECT_GE(line.start, from);
        EXPECT_GT(line.next, line.start);
        // Only the bytes from start to end are decoded, so the line-end bytes between end and next
        // are left out.
        found.append(DecodeSystemCodePage(block.sliced(line.start, line.end - line.start)));
    }
    return found;
}

// The lines of the decoded block that contain the search text, as the decoded path finds them.
QStringList ReferenceLines(QStringView searchText, QByteArrayView block) {
    // The reference decodes the whole block first and only then splits it, so line ends are found
    // in the decoded text rather than in bytes.
    const QString text = DecodeSystemCodePage(block);
    const FoldedNeedle needle(searchText);
    QStringList found;
    for (const LineSpan& span : SplitIntoLines(text)) {
        const QStringView line = QStringView(text).sliced(span.start, span.length);
        if (needle.occursIn(line)) {
            found.append(line.toString());
        }
    }
    return found;
}

// One LineStartingAt case: the block, the offset to start from, and the ByteLine expected there.
struct LineCase {
    QByteArray block;
    qsizetype start;
    ByteLine expected;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.block.toHex().toStdString() << " from " << c.start;
}

class LineStarting : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineStarting, EndsAtTheFirstLineEnd) {
    EXPECT_EQ(LineStartingAt(GetParam().block, GetParam().start), GetParam().expected)
        << GetParam().block.toStdString();
}

// CR LF is one line end of two bytes ("ab\r\ncd" gives end 2, next 4), while LF CR is two ends
// ("\n\r" stops at next 1). In "\r\r\n" the first CR ends an empty line alone, and from offset 1
// the CR LF gives {1, 1, 3}. A line with no end has end == next. The last case puts its CR LF past
// byte 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineStarting,
    ::testing::Values(LineCase{"ab\ncd", 0, {0, 2, 3}}, LineCase{"ab\ncd", 3, {3, 5, 5}},
                      LineCase{"ab\r\ncd", 0, {0, 2, 4}}, LineCase{"ab\rcd", 0, {0, 2, 3}},
                      LineCase{"ab", 0, {0, 2, 2}}, LineCase{"\n", 0, {0, 0, 1}},
                      LineCase{"a\r", 0, {0, 1, 2}}, LineCase{"\r\r\n", 0, {0, 0, 1}},
                      LineCase{"\r\r\n", 1, {1, 1, 3}}, LineCase{"\n\r", 0, {0, 0, 1}},
                      LineCase{"0123456789abcdefghijklmnopqrstuvwxyz\r\nX", 0, {0, 36, 38}}));

// A named search case: the text to search for, the raw block, and the decoded lines expected to
// match, in order.
struct SearchCase {
    const char* what;
    QString searchText;
    QByteArray block;
    QStringList expected;
};

void PrintTo(const SearchCase& c, std::ostream* out) {
    *out << c.what;
}

class ByteSearch : public ::testing::TestWithParam<SearchCase> {};

// Each case is checked against both the byte search and the decoded reference, so the expected
// list pins both paths to the same answer.
TEST_P(ByteSearch, FindsTheLinesOfTheDecodedPath) {
    const SearchCase& c = GetParam();
    const ByteLineSearch search(c.searchText);
    EXPECT_EQ(FoundLines(search, c.block), c.expected) << c.what;
    EXPECT_EQ(ReferenceLines(c.searchText, c.block), c.expected) << c.what;
}

// Bytes that are not valid UTF-8 decode one by one as Windows-1252 ("CAF\xC9" reads as CAFÉ). The
// empty search text matches every line except empty ones: "a\n\r\nb\r\r" holds a, an empty line, b
// and another empty line, and only a and b are found.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteSearch,
    ::testing::Values(
        SearchCase{"either case, every line end",
                   u"apple"_s,
                   "Green APPLE\r\npear\rpineapple\nAPPle",
                   {u"Green APPLE"_s, u"pineapple"_s, u"APPle"_s}},
        SearchCase{"a hit across a line end is none", u"ab"_s, "a\nb\r\nA\rB", {}},
        SearchCase{
            "capital I with dot above is i", u"list"_s, "L\xC4\xB0ST\nlast", {u"L\u0130ST"_s}},
        SearchCase{"the Kelvin sign is k",
                   u"ok"_s,
                   "O\xE2\x84\xAA\nOK\nO\xE2\x84\xA9",
                   {u"O\u212A"_s, u"OK"_s}},
        SearchCase{"long s stays itself", u"s"_s, "\xC5\xBF\nS", {u"S"_s}},
        SearchCase{"a search text with the long s", u"\u017F"_s, "s\n\xC5\xBF", {u"\u017F"_s}},
        SearchCase{"dotless i is not i", u"i"_s, "\xC4\xB1\nx", {}},
        SearchCase{"invalid bytes are Windows-1252",
                   u"caf\u00E9"_s,
                   "CAF\xC9\ncaf\xC3\xA9\ncafe\ncaf\xE9\xE9",
                   {u"CAF\u00C9"_s, u"caf\u00E9"_s, u"caf\u00E9\u00E9"_s}},
        SearchCase{"Windows-1252 quotes", u"\u201Cx"_s, "\x93X\n\"x", {u"\u201CX"_s}},
        SearchCase{"no ASCII in the text", u"\u6771"_s, "a\xE6\x9D\xB1\nb", {u"a\u6771"_s}},
        SearchCase{"a line end in the text", u"a\nb"_s, "a\nb", {}},
        SearchCase{"the empty text is in every line but an empty one",
                   u""_s,
                   "a\n\r\nb\r\r",
                   {u"a"_s, u"b"_s}},
        SearchCase{"nothing is in an empty block", u"a"_s, "", {}},
        SearchCase{"a long line",
                   u"needle"_s,
                   "hay hay hay hay hay hay hay hay hay hay hay hay hay NEEDLE hay\nneedl",
                   {u"hay hay hay hay hay hay hay hay hay hay hay hay hay NEEDLE hay"_s}},
        SearchCase{"a supplementary letter folds",
                   u"\U00010428x"_s,
                   "\xF0\x90\x90\x80X\n\xF0\x90\x90\x80",
                   {u"\U00010400X"_s}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Line ends counted sixteen or thirty-two bytes at a time are the ends the lines are cut at,
// CR LF pairs across the edges of the vectors included.
TEST(LineEnds, AreCountedAsTheLinesAreCut) {
    // For each random block, the expected count walks the lines with LineStartingAt and adds one
    // only where next > end, so a last line with no end adds nothing.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::RandomBytes random(seed);
        for (int round = 0; round < 2000; ++round) {
            const QByteArray block = random.block(int(random.below(200)));
            qsizetype expected = 0;
            for (qsizetype at = 0; at < block.size();) {
                const ByteLine line = LineStartingAt(QByteArrayView(block), at);
                expected += line.next > line.end ? 1 : 0;
                at = line.next;
            }
            ASSERT_EQ(CountLineEnds(QByteArrayView(block)), expected)
                << block.toHex().toStdString();
            // Latin-1 turns each byte into one unit, so the text has its line ends at the same
            // positions as the bytes.
            const QString text = QString::fromLatin1(block);
            ASSERT_EQ(CountLineEnds(QStringView(text)), expected);
        }
    }
    // 31 bytes put the CR LF at offsets 31 and 32, across a 32-byte edge, and it counts once; the
    // 40 lone CRs that follow each count, giving 1 + 40 = 41.
    EXPECT_EQ(CountLineEnds(QByteArrayView(QByteArray(31, 'x') + "\r\n" + QByteArray(40, '\r'))),
              41);
}

// The byte path is taken when the search text has an ASCII unit or folds to one, as the Kelvin
// sign folds to k; a text of CJK letters alone does not take it.
TEST(ByteSearch, SearchesBytesWhenTheTextHasAsciiUnits) {
    EXPECT_TRUE(ByteLineSearch(u"apple"_s).searchesBytes());
    EXPECT_TRUE(ByteLineSearch(u"\u00E9t\u00E9"_s).searchesBytes());
    EXPECT_TRUE(ByteLineSearch(u"\u212A"_s).searchesBytes());  // folds to k
    EXPECT_FALSE(ByteLineSearch(u"\u6771\u4EAC"_s).searchesBytes());
}

TEST(ByteSearch, FindsTheLinesOfTheDecodedPathInRandomTexts) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        test::RandomBytes random(seed);
        for (int round = 0; round < 2500; ++round) {
            // Block sizes grow with the seed, and the search text is drawn from the decoded block,
            // so many rounds do contain a match.
            const QByteArray block = random.block(int(random.below(seed * 12)));
            const QString text = random.searchText(DecodeSystemCodePage(block));
            const ByteLineSearch search(text);
            ASSERT_EQ(FoundLines(search, block), ReferenceLines(text, block))
                << "seed " << seed << " round " << round << " text " << text.toStdString()
                << " block " << block.toHex().toStdString();
        }
    }
}

}  // namespace
}  // namespace tallowin
