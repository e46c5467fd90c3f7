#include <gtest/gtest.h>

#include "core/casefold.h"
#include "core/textsearch.h"
#include "support/qtprinters.h"

#include <random>

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

struct ContainsCase {
    QString needle;
    QString haystack;
    qsizetype index;
};

class FoldedSearch : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(FoldedSearch, FindsTheFirstOccurrenceIgnoringCase) {
    EXPECT_EQ(FoldedNeedle(GetParam().needle).indexIn(GetParam().haystack), GetParam().index)
        << GetParam().needle.toStdString() << " in " << GetParam().haystack.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FoldedSearch,
    ::testing::Values(
        ContainsCase{u"apple"_s, u"Green APPLE,12"_s, 6},
        ContainsCase{u"apple"_s, u"Pineapple,3"_s, 4}, ContainsCase{u"apple"_s, u"Pear,4"_s, -1},
        ContainsCase{u"e,1"_s, u"Green APPLE,12"_s, 10}, ContainsCase{u"apple "_s, u"apple,"_s, -1},
        ContainsCase{u""_s, u"x"_s, 0}, ContainsCase{u""_s, u""_s, -1},
        ContainsCase{u"a"_s, u""_s, -1}, ContainsCase{u"ÉTÉ"_s, u"un été chaud"_s, 3},
        ContainsCase{u"straße"_s, u"STRAßE 5"_s, 0}, ContainsCase{u"ΣΟΦΙΑ"_s, u"η σοφια"_s, 2},
        ContainsCase{u"\U00010428"_s, u"x\U00010400y"_s, 1},  // Deseret letters
        ContainsCase{u"aab"_s, u"aaab"_s, 1},
        // The simple lowercase of the Unicode data: U+0130 -> i, U+212A -> k, U+017F stays.
        ContainsCase{u"i"_s, u"\u0130"_s, 0}, ContainsCase{u"\u0130"_s, u"xI"_s, 1},
        ContainsCase{u"list,"_s, u"---------L\u0130ST,"_s, 9},
        ContainsCase{u"kilo"_s, u"---------\u212A\u0130LO"_s, 9},
        ContainsCase{u"\u212A"_s, u"mark"_s, 3}, ContainsCase{u"s"_s, u"\u017F"_s, -1},
        ContainsCase{u"\u017F"_s, u"sS"_s, -1}, ContainsCase{u"\u0131"_s, u"iI"_s, -1}));

TEST(FoldCase, KeepsPositionsAndLength) {
    const QString text = u"A\U00010400İZ"_s;
    const QString folded = FoldCase(text);
    EXPECT_EQ(folded.size(), text.size());
    EXPECT_EQ(folded[0], u'a');
    EXPECT_EQ(folded.back(), u'z');
    EXPECT_EQ(folded.mid(1, 2), u"\U00010428"_s);
}

TEST(FoldCase, FollowsTheSimpleLowercaseMappingWhereQtDiffers) {
    EXPECT_EQ(FoldCodePoint(0x0130), U'i');
    EXPECT_EQ(FoldCodePoint(0x212A), U'k');
    EXPECT_EQ(FoldCodePoint(0x017F), char32_t(0x017F));
    EXPECT_EQ(FoldCodePoint(0x0131), char32_t(0x0131));  // dotless i has no lowercase
    EXPECT_EQ(FoldCodePoint(0x1E9E), char32_t(0x00DF));  // capital sharp s
    EXPECT_EQ(FoldCase(u"\u0130STANBUL"_s), u"istanbul"_s);
}

// Only CAPITAL I WITH DOT ABOVE and KELVIN SIGN fold onto ASCII letters in the Unicode data;
// the list is derived from the folding, so this checks the derivation and the mapping.
TEST(FoldCase, FindsTheLettersOutsideAsciiThatFoldOntoAscii) {
    const std::vector<FoldingOntoAscii>& list = NonAsciiFoldingOntoAscii();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].codePoint, char32_t(0x0130));
    EXPECT_EQ(list[0].folded, u'i');
    EXPECT_EQ(list[1].codePoint, char32_t(0x212A));
    EXPECT_EQ(list[1].folded, u'k');
    // The list is searched for in the basic plane only: no other plane folds onto it.
    for (char32_t c = 0x10000; c <= 0x10FFFF; ++c) {
        ASSERT_GT(FoldCodePoint(c), char32_t(0xFFFF)) << std::hex << unsigned(c);
    }
}

// The vector scan looks for each end of the needle among a set of units: every unit that
// the folding maps onto that end must be in the set, wherever it stands in the haystack.
TEST(FoldedSearch, VectorScanFindsEveryUnitThatFoldsOntoAnAsciiEnd) {
    for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
        const FoldedNeedle alone{QString(QChar(letter))};
        const FoldedNeedle first{QString(QChar(letter)) + u"#"_s};
        const FoldedNeedle last{u"#"_s + QChar(letter)};
        for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
            if (unit >= 0xD800 && unit <= 0xDFFF) {
                continue;
            }
            const bool folds = FoldCodePoint(unit) == letter;
            QString hay(20, u'#');
            hay[11] = QChar(char16_t(unit));
            ASSERT_EQ(alone.indexIn(hay), folds ? 11 : -1) << char(letter) << " " << unsigned(unit);
            ASSERT_EQ(first.indexIn(hay), folds ? 11 : -1) << char(letter) << " " << unsigned(unit);
            ASSERT_EQ(last.indexIn(hay), folds ? 10 : -1) << char(letter) << " " << unsigned(unit);
        }
    }
}

// Random haystacks over letters whose folding is special, against folding both texts whole.
TEST(FoldedSearch, AgreesWithSearchingTheFoldedTexts) {
    const std::vector<char16_t> alphabet = {u'i',   u'I',   u'k',   u'K',   u's',   u'S',
                                            0x0130, 0x0131, 0x212A, 0x017F, 0x00E9, 0x00C9,
                                            u'#',   0xD801, 0xDC00, 0xDC28};
    std::mt19937 random(5);
    for (int round = 0; round < 20000; ++round) {
        QString hay;
        for (int n = int(random() % 40); n > 0; --n) {
            hay += QChar(alphabet[random() % alphabet.size()]);
        }
        QString needle;
        for (int n = int(random() % 4); n > 0; --n) {
            needle += QChar(alphabet[random() % alphabet.size()]);
        }
        const qsizetype expected = hay.isEmpty() ? -1 : FoldCase(hay).indexOf(FoldCase(needle));
        ASSERT_EQ(FoldedNeedle(needle).indexIn(hay), expected)
            << needle.toStdString() << " in " << hay.toStdString();
    }
}

}  // namespace
}  // namespace tallowin
