#include <gtest/gtest.h>

#include "core/textdecoding.h"
#include "extract/textsetmatcher.h"
#include "support/qtprinters.h"
#include "support/randombytes.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using Method = TextSetMatcher::Method;
using Found = std::vector<qsizetype>;

struct BytesCase {
    const char* what;
    QStringList items;
    QByteArray line;
    Found expected;
};

void PrintTo(const BytesCase& c, std::ostream* out) {
    *out << c.what;
}

class TextSetInBytes : public ::testing::TestWithParam<std::tuple<BytesCase, Method>> {};

TEST_P(TextSetInBytes, FindsTheItemsOfTheDecodedLine) {
    const auto& [c, method] = GetParam();
    TextSetMatcher matcher(c.items, method);
    EXPECT_EQ(matcher.matchingItemsInBytes(c.line), c.expected) << c.what;
    EXPECT_EQ(matcher.matchingItems(DecodeSystemCodePage(c.line)), c.expected) << c.what;
    // The answer holds for one line only: a second line starts afresh.
    matcher.matchingItemsInBytes("nothing here");
    EXPECT_EQ(matcher.matchingItemsInBytes(c.line), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSetInBytes,
    ::testing::Combine(
        ::testing::Values(
            BytesCase{"either case", {u"apple"_s, u"PEAR"_s, u"plum"_s}, "Apple,pear", {0, 1}},
            BytesCase{
                "overlapping items", {u"she"_s, u"he"_s, u"hers"_s, u"x"_s}, "USHERS", {0, 1, 2}},
            BytesCase{
                "an item outside ASCII in an ASCII line", {u"\u00E9t\u00E9"_s, u"t"_s}, "ete", {1}},
            BytesCase{"the Kelvin sign item is k", {u"\u212A"_s, u"\u017F"_s}, "OK,s", {0}},
            BytesCase{"capital I with dot above in the line",
                      {u"list"_s, u"\u0130"_s},
                      "L\xC4\xB0ST",
                      {0, 1}},
            BytesCase{"invalid bytes are Windows-1252",
                      {u"caf\u00E9"_s, u"\u0160"_s},
                      "CAF\xC9 \x8A",
                      {0, 1}},
            BytesCase{"an empty item", {u""_s, u"zz"_s}, "a", {0}},
            BytesCase{"no item in the line", {u"apple"_s, u"pear"_s}, "kiwi", {}},
            BytesCase{"items across the middle of a long line",
                      {u"middle"_s, u"aam"_s, u"lea"_s, u"\u00E9a"_s, u"zz"_s},
                      "aaaaaaaaaaaaaaaaaaaaaaaMIDDLEaaaaaaaaaaaaaaaaaaaaa\xC3\x89"
                      "a",
                      {0, 1, 2, 3}}),
        ::testing::Values(Method::Fastest, Method::Automaton, Method::EachItem)));

TEST(TextSetInBytes, NothingIsInAnEmptyLine) {
    TextSetMatcher matcher({u""_s, u"a"_s});
    EXPECT_TRUE(matcher.matchingItemsInBytes("").empty());
}

// Random item lists and lines against decoding the line and matching the decoded text.
TEST(TextSetInBytes, FindsTheItemsOfTheDecodedLineInRandomLines) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        test::RandomBytes random(seed);
        for (int round = 0; round < 300; ++round) {
            const QString source = DecodeSystemCodePage(random.block(40, false));
            QStringList items;
            for (unsigned n = random.below(seed * 6); n > 0; --n) {
                items.append(random.searchText(source));
            }
            const Method method =
                std::array{Method::Fastest, Method::Automaton, Method::EachItem}[random.below(3)];
            TextSetMatcher bytes(items, method);
            TextSetMatcher decoded(items, method);
            for (int line = 0; line < 10; ++line) {
                const QByteArray lineBytes = random.block(int(random.below(40)), false);
                const Found expected = decoded.matchingItems(DecodeSystemCodePage(lineBytes));
                ASSERT_EQ(bytes.matchingItemsInBytes(lineBytes), expected)
                    << "seed " << seed << " round " << round << " line "
                    << lineBytes.toHex().toStdString() << " items "
                    << items.join(u'|').toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace tallowin
