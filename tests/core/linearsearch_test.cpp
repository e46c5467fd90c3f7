// Searches with case ignored against a plain reference (fold both texts, compare at every
// position), over texts made to defeat the fast scans: long runs with the difference at the end
// or near it, periodic search texts, many near matches, characters outside ASCII that fold onto
// ASCII. The worst cases are large enough that a search whose time grows with search-text
// length x line length does not finish within the test's time limit.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <random>
#include <vector>

#include "core/blockreader.h"
#include "core/bytelinesearch.h"
#include "core/casefold.h"
#include "core/rowfilters.h"
#include "core/rowlist.h"
#include "core/textdecoding.h"
#include "core/textsearch.h"
#include "support/qtprinters.h"
#include "support/randomtext.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

// The first position where the folded needle occurs in the folded text, compared unit by unit;
// nothing occurs in an empty text, and an empty needle occurs at 0 of any other.
qsizetype ReferenceIndex(QStringView text, QStringView needle) {
    if (text.isEmpty()) {
        return -1;
    }
    const QString hay = FoldCase(text);
    const QString folded = FoldCase(needle);
    for (qsizetype i = 0; i + folded.size() <= hay.size(); ++i) {
        if (QStringView(hay).sliced(i, folded.size()) == folded) {
            return i;
        }
    }
    return -1;
}

// The starts of the lines of `block` whose decoded text holds the needle.
std::vector<qsizetype> ReferenceLines(QByteArrayView block, QStringView needle) {
    std::vector<qsizetype> starts;
    for (qsizetype at = 0; at < block.size();) {
        const ByteLine line = LineStartingAt(block, at);
        if (ReferenceIndex(DecodeSystemCodePage(block.sliced(line.start, line.end - line.start)),
                           needle) >= 0) {
            starts.push_back(line.start);
        }
        at = line.next;
    }
    return starts;
}

std::vector<qsizetype> FoundLines(QByteArrayView block, QStringView needle) {
    const ByteLineSearch search(needle);
    std::vector<qsizetype> starts;
    ByteLine line;
    for (qsizetype from = 0; from < block.size() && search.nextMatchingLine(block, from, line);
         from = line.next) {
        starts.push_back(line.start);
    }
    return starts;
}

QString Repeat(const QString& piece, qsizetype times) {
    return piece.repeated(times);
}

// --- The folded search of decoded text -----------------------------------------------------

struct SearchCase {
    const char* what;
    QString text;
    QString needle;
};

void PrintTo(const SearchCase& c, std::ostream* out) {
    *out << c.what;
}

const std::vector<SearchCase>& SearchCases() {
    static const std::vector<SearchCase> cases = {
        // Ordinary texts.
        {"a word in a sentence", u"The Quick brown fox"_s, u"quick"_s},
        {"absent", u"The Quick brown fox"_s, u"slow"_s},
        {"at the very end", u"abcdef"_s, u"DEF"_s},
        {"the whole text", u"Zürich"_s, u"zÜRICH"_s},
        {"longer than the text", u"abc"_s, u"abcd"_s},
        {"empty needle", u"abc"_s, QString()},
        {"empty text", QString(), u"a"_s},
        {"the Kelvin sign folds onto k", u"5 \u212A elvin"_s, u"k elvin"_s},
        {"capital I with dot folds onto i", u"\u0130stanbul"_s, u"istanbul"_s},
        {"a surrogate pair", u"x\U0001F600y"_s, u"\U0001F600Y"_s},
        {"a deseret capital folds to its small letter", u"\U00010400\U00010401"_s,
         u"\U00010428\U00010429"_s},
        // Long runs with the difference at the end, near the end, first, or outside ASCII.
        {"a run, then a different last letter", Repeat(u"a"_s, 20000),
         Repeat(u"a"_s, 3000) + u"b"_s},
        {"a run, then a different letter before the last", Repeat(u"A"_s, 20000),
         Repeat(u"a"_s, 3000) + u"ba"_s},
        {"a different first letter", Repeat(u"a"_s, 20000), u"b"_s + Repeat(u"a"_s, 3000)},
        {"a run ending outside ASCII", Repeat(u"a"_s, 20000), Repeat(u"a"_s, 3000) + u"\u00E9"_s},
        {"a run ending outside ASCII, found at the end", Repeat(u"a"_s, 20000) + u"\u00C9"_s,
         Repeat(u"a"_s, 3000) + u"\u00E9"_s},
        {"found at the end of a run", Repeat(u"a"_s, 20000) + u"Ba"_s,
         Repeat(u"a"_s, 3000) + u"ba"_s},
        {"found in the middle of a run", Repeat(u"a"_s, 10000) + u"b"_s + Repeat(u"a"_s, 10000),
         Repeat(u"a"_s, 3000) + u"b"_s + u"aa"_s},
        {"periodic needle, almost everywhere", Repeat(u"ab"_s, 10000),
         Repeat(u"ab"_s, 1000) + u"bb"_s},
        {"periodic needle, found late", Repeat(u"ab"_s, 10000) + u"abba"_s,
         Repeat(u"ab"_s, 1000) + u"ba"_s},
        {"periodic needle with a period of three", Repeat(u"abc"_s, 7000) + u"ABCABD"_s,
         Repeat(u"abc"_s, 1000) + u"abd"_s},
        {"many near matches of a Kelvin run", Repeat(u"\u212A"_s, 20000),
         Repeat(u"k"_s, 3000) + u"x"_s},
        {"a run of Kelvin signs found", Repeat(u"\u212A"_s, 20000) + u"X"_s,
         Repeat(u"k"_s, 3000) + u"x"_s},
        {"surrogate pairs in a run", Repeat(u"\U0001F600"_s, 10000) + u"!"_s,
         Repeat(u"\U0001F600"_s, 1000) + u"!"_s},
        {"surrogate pairs, one missing", Repeat(u"\U0001F600"_s, 10000),
         Repeat(u"\U0001F600"_s, 1000) + u"!"_s},
    };
    return cases;
}

class AdversarialSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(AdversarialSearch, FindsThePositionTheReferenceFinds) {
    const SearchCase& c = GetParam();
    EXPECT_EQ(FoldedNeedle(c.needle).indexIn(c.text), ReferenceIndex(c.text, c.needle));
}

TEST_P(AdversarialSearch, FindsTheLinesTheReferenceFindsInBytes) {
    const SearchCase& c = GetParam();
    // The text as lines of UTF-8 and as Windows-1252 where it can be, around lines of its own.
    QByteArray block = "first line\r\n" + c.text.toUtf8() + "\nmiddle line\r" + c.text.toUtf8();
    if (c.text.size() < 30000) {
        block += "\n" + c.text.toLatin1();
    }
    EXPECT_EQ(FoundLines(block, c.needle), ReferenceLines(block, c.needle));
}

INSTANTIATE_TEST_SUITE_P(Cases, AdversarialSearch, ::testing::ValuesIn(SearchCases()));

// Random texts over a few letters (and the characters that fold onto them), with search texts
// cut from them and changed in one place: the near matches the fast scans meet most.
TEST(AdversarialSearchRandomly, AgreesWithTheReference) {
    std::mt19937 random(13);
    const QString alphabet[] = {u"a"_s,      u"A"_s,          u"b"_s, u"k"_s,     u"\u212A"_s,
                                u"\u00E9"_s, u"\U0001F600"_s, u"i"_s, u"\u0130"_s};
    for (int trial = 0; trial < 400; ++trial) {
        // Mostly one letter, so that near matches abound; the others now and then.
        QString text;
        const int size = int(random() % 3000);
        const size_t letters = 1 + random() % std::size(alphabet);
        while (text.size() < size) {
            text += random() % 16 == 0 ? alphabet[random() % letters] : alphabet[0];
        }
        const qsizetype from = text.isEmpty() ? 0 : qsizetype(random() % text.size());
        QString needle = text.mid(from, qsizetype(random() % 600));
        if (!needle.isEmpty() && random() % 2 == 0) {
            needle[qsizetype(random() % needle.size())] = u'b';
        }
        ASSERT_EQ(FoldedNeedle(needle).indexIn(text), ReferenceIndex(text, needle))
            << "trial " << trial;
        QByteArray block = text.toUtf8();
        block.insert(qsizetype(random() % (block.size() + 1)), random() % 2 ? "\n" : "\r\n");
        ASSERT_EQ(FoundLines(block, needle), ReferenceLines(block, needle)) << "trial " << trial;
    }
}

// Random bodies with every line end, invalid bytes and unusual foldings, searched for pieces
// of themselves.
TEST(AdversarialSearchRandomly, AgreesWithTheReferenceOnMixedText) {
    std::mt19937 random(17);
    for (int trial = 0; trial < 400; ++trial) {
        const QByteArray block = testing::RandomBody(random, TextEncoding::Utf8);
        const QString decoded = DecodeSystemCodePage(block);
        QString needle =
            decoded.mid(qsizetype(random() % (decoded.size() + 1)), qsizetype(random() % 12));
        needle.remove(u'\r').remove(u'\n');
        ASSERT_EQ(FoundLines(block, needle), ReferenceLines(block, needle)) << "trial " << trial;
        ASSERT_EQ(FoldedNeedle(needle).indexIn(decoded), ReferenceIndex(decoded, needle))
            << "trial " << trial;
    }
}

// --- Worst cases at full size ----------------------------------------------------------------

// A 4 MB line searched for a 100,001-unit text of each worst shape: about 4 * 10^11 unit
// comparisons for a search that checks every candidate unit by unit, a few million for a
// linear one.
struct WorstCase {
    const char* what;
    QString tail;
};

void PrintTo(const WorstCase& c, std::ostream* out) {
    *out << c.what;
}

class WorstCaseLine : public ::testing::TestWithParam<WorstCase> {
protected:
    static constexpr qsizetype kLine = 4'000'000;
    static constexpr qsizetype kRun = 100'000;
    QString needle() const { return Repeat(u"a"_s, kRun) + GetParam().tail; }
};

TEST_P(WorstCaseLine, DecodedTextIsSearchedInLinearTime) {
    const QString line = Repeat(u"a"_s, kLine);
    EXPECT_EQ(FoldedNeedle(needle()).indexIn(line), -1);
    const QString found = line + GetParam().tail.toUpper();
    EXPECT_EQ(FoldedNeedle(needle()).indexIn(found), kLine - kRun);
}

TEST_P(WorstCaseLine, BytesAreSearchedInLinearTime) {
    QByteArray block(kLine, 'a');
    EXPECT_EQ(FoundLines(block, needle()), std::vector<qsizetype>{});
    block += "\n" + QByteArray(kLine, 'A') + GetParam().tail.toUtf8();
    EXPECT_EQ(FoundLines(block, needle()), std::vector<qsizetype>{kLine + 1});
}

TEST_P(WorstCaseLine, RowFiltersTestLongCellsInLinearTime) {
    RowList list;
    list.appendRow(Repeat(u"a"_s, kLine));
    list.appendRow(Repeat(u"A"_s, kLine) + GetParam().tail);
    list.appendRow(u"x"_s, Repeat(u"a"_s, kLine));
    RemoveRowsContaining(list, needle());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.text(1), u"x"_s);
    RemoveRowsNotContainingInSecondColumn(list, needle());
    EXPECT_EQ(list.size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WorstCaseLine,
                         ::testing::Values(WorstCase{"a run, then b", u"b"_s},
                                           WorstCase{"a run, then ba", u"ba"_s},
                                           WorstCase{"a run, then e acute", u"\u00E9"_s},
                                           WorstCase{"a run, then Kelvin", u"\u212A"_s}));

}  // namespace
}  // namespace tallowin
