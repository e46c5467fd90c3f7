#include <gtest/gtest.h>

#include "core/casefold.h"
#include "support/qtprinters.h"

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
        ContainsCase{u"aab"_s, u"aaab"_s, 1}));

TEST(FoldCase, KeepsPositionsAndLength) {
    const QString text = u"A\U00010400İZ"_s;
    const QString folded = FoldCase(text);
    EXPECT_EQ(folded.size(), text.size());
    EXPECT_EQ(folded[0], u'a');
    EXPECT_EQ(folded.back(), u'z');
    EXPECT_EQ(folded.mid(1, 2), u"\U00010428"_s);
}

}  // namespace
}  // namespace tallowin
