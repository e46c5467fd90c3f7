/*
 * Checks that TextSetMatcher finds the same items in a line's raw bytes as in the text
 * DecodeSystemCodePage makes of them, for each matching method. Fixed cases cover case folding,
 * overlapping items, letters outside ASCII that fold onto ASCII letters, and bytes that are not
 * valid UTF-8. The prefilter cases add enough long ASCII items to force the prefilter on.
 * Randomised rounds then compare the byte path with the decoded path over many generated items and
 * lines. Each test also matches a second line and repeats the first, since a matcher is reused
 * from line to line.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/casefold.h"
#include "core/textdecoding.h"
#include "extract/textsetmatcher.h"
#include "support/qtprinters.h"
#include "support/randombytes.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using Method = TextSetMatcher::Method;
using Found = std::vector<qsizetype>;

// what names the case in test output, items are the searched texts, line is the raw bytes, and
// expected lists the indexes of the items found, in item order.
struct BytesCase {
    const char* what;
    QStringList items;
    QByteArray line;
    Found expected;
};

// Prints only the case's description, so failure output stays readable whatever bytes the line
// holds.
void PrintTo(const BytesCase& c, std::ostream* out) {
    *out << c.what;
}

class TextSetInBytes : public ::testing::TestWithParam<std::tuple<BytesCase, Method>> {};

// Both paths must give the same indexes, and matching an unrelated line in between must not change
// the answer for the repeated one.
TEST_P(TextSetInBytes, FindsTheItemsOfTheDecodedLine) {
    const auto& [c, method] = GetParam();
    TextSetMatcher matcher(c.items, method);
    EXPECT_EQ(matcher.matchingItemsInBytes(c.line), c.expected) << c.what;
    EXPECT_EQ(matcher.matchingItems(DecodeSystemCodePage(c.line)), c.expected) << c.what;
    // The answer holds for one line only: a second line starts afresh.
    matcher.matchingItemsInBytes("nothing here");
    EXPECT_EQ(matcher.matchingItemsInBytes(c.line), c.expected) << c.what;
}

// Every byte case runs under all four methods. An item with accented letters is not found in the
// same letters without accents. The empty item is found in any non-empty line. Of the two items in
// the Kelvin case, only the first is found in "OK,s".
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
        ::testing::Values(Method::Fastest, Method::Automaton, Method::EachItem,
                          Method::Prefilter)));

// Items that are all ASCII once folded and long enough for the prefilter, against lines where
// characters outside ASCII fold onto their letters (or nearly do).
class TextSetPrefilter : public ::testing::TestWithParam<BytesCase> {};

TEST_P(TextSetPrefilter, FindsTheItemsOfTheDecodedLine) {
    const BytesCase& c = GetParam();
    // The case's items are copied and the extra items appended after them, so the expected indexes
    // still refer to the case's own items.
    QStringList items = c.items;
    // Past the few items searched one by one, so Fastest takes the prefilter too.
    for (int k = 0; k < 9; ++k) {
        items.append(u"qqqqqqqqqqqq"_s + QString::number(k));
    }
    for (const Method method : {Method::Prefilter, Method::Fastest}) {
        TextSetMatcher matcher(items, method);
        // Both the explicit Prefilter method and Fastest must choose the prefilter for this list;
        // otherwise the case would not exercise it.
        ASSERT_TRUE(matcher.usesPrefilter()) << c.what;
        EXPECT_EQ(matcher.matchingItemsInBytes(c.line), c.expected) << c.what;
        // The automaton over the decoded text is the reference that the prefilter's answer on
        // bytes is held to.
        EXPECT_EQ(
            TextSetMatcher(items, Method::Automaton).matchingItems(DecodeSystemCodePage(c.line)),
            c.expected)
            << c.what;
        matcher.matchingItemsInBytes("nothing here");
        EXPECT_EQ(matcher.matchingItemsInBytes(c.line), c.expected) << c.what;
    }
}

// Lines here mix ASCII with letters outside ASCII that fold onto ASCII letters, neighbouring
// letters that do not, and bytes that are not valid UTF-8. An item must lie whole in the decoded
// text. One that runs a byte past the line's end, or is broken by a character outside ASCII, is
// not found. Long items are checked from several starting offsets, and near the end of a long
// line.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSetPrefilter,
    ::testing::Values(
        BytesCase{"either case, at both ends",
                  {u"apple"_s, u"PEAR"_s, u"plum"_s},
                  "Apple,kiwi,pEaR",
                  {0, 1}},
        BytesCase{"overlapping items and one inside another",
                  {u"shers"_s, u"hersh"_s, u"ersh"_s, u"rshe"_s},
                  "USHERSHE",
                  {0, 1, 2, 3}},
        BytesCase{"an item as long as the line", {u"plum"_s, u"plums"_s}, "plum", {0}},
        BytesCase{"an item one byte past the line", {u"plums"_s}, "plum", {}},
        BytesCase{"capital I with dot above in the line",
                  {u"list"_s, u"kiss"_s},
                  "L\xC4\xB0ST,K\xC4\xB0SS",
                  {0, 1}},
        BytesCase{"the Kelvin sign in the line",
                  {u"kiwi"_s, u"oak,"_s},
                  "\xE2\x84\xAAiwi,OA\xE2\x84\xAA,",
                  {0, 1}},
        BytesCase{"the Kelvin sign and capital I with dot above in items",
                  {u"\u212Aiwi"_s, u"l\u0130st"_s},
                  "KIWI list",
                  {0, 1}},
        BytesCase{"neighbours of the letters that fold onto ASCII",
                  {u"list"_s, u"kiwi"_s},
                  "L\xC4\xB1ST \xE2\x84\xA9iwi \xC4\xB0 kiw",
                  {}},
        BytesCase{"a lead byte alone, then ASCII", {u"kiwi"_s}, "\xE2kiwi\xC4", {0}},
        BytesCase{"invalid bytes around an item",
                  {u"plum"_s, u"pear"_s},
                  "\xFF\xC9plum\x8A\xE6\x9D\xB1",
                  {0}},
        BytesCase{"no letter that folds from outside ASCII",
                  {u"plum"_s, u"pear"_s},
                  "S\xC3\xA3o Paulo,PLUM,\xE6\x9D\xB1",
                  {0}},
        BytesCase{"an item split by a character outside ASCII",
                  {u"plum"_s},
                  "pl\xC3\xA9um,p\xC4\xB0lum",
                  {}},
        BytesCase{
            "long items starting at several offsets",
            {u"bcdefghijklm"_s, u"mnopqrstuvwx"_s, u"hijklmnopqrstu"_s, u"ijklmnopqrstuvwxyz!"_s},
            "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
            {0, 1, 2}},
        BytesCase{"the Kelvin sign inside a long item",
                  {u"klmnopqrstuv"_s, u"jklmnopqrstu"_s},
                  "J\xE2\x84\xAALMNOPQRSTUV",
                  {0, 1}},
        BytesCase{"long line, items near the end",
                  {u"middle"_s, u"endings"_s},
                  "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaMIDDLEaaENDINGS",
                  {0, 1}}));

// Not even the empty item matches a line with no bytes.
TEST(TextSetInBytes, NothingIsInAnEmptyLine) {
    TextSetMatcher matcher({u""_s, u"a"_s});
    EXPECT_TRUE(matcher.matchingItemsInBytes("").empty());
}

// Random item lists and lines against decoding the line and matching the decoded text.
TEST(TextSetInBytes, FindsTheItemsOfTheDecodedLineInRandomLines) {
    // Four fixed seeds make each run repeatable. Each seed gives 300 rounds of items drawn from a
    // random 40-byte source, and ten random lines of under 40 bytes. The item count is below seed
    // * 6, so some rounds have no items at all.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        test::RandomBytes random(seed);
        for (int round = 0; round < 300; ++round) {
            const QString source = DecodeSystemCodePage(random.block(40, false));
            QStringList items;
            for (unsigned n = random.below(seed * 6); n > 0; --n) {
                items.append(random.searchText(source));
            }
            // Only these three methods are drawn here; the prefilter has its own random test
            // below.
            const Method method =
                std::array{Method::Fastest, Method::Automaton, Method::EachItem}[random.below(3)];
            // Two matchers with the same items, so that the byte path and the decoded path each
            // keep their own state.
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

// Random lists of items that are ASCII once folded and long enough for the prefilter, against
// random lines full of the characters that fold onto ASCII; half the items are taken from a
// line that the round then looks at, so items are found.
TEST(TextSetInBytes, PrefilterFindsTheItemsOfTheDecodedLineInRandomLines) {
    // The units that built items are made from: ASCII letters in both cases, punctuation, a digit,
    // and two characters outside ASCII that fold onto ASCII letters. "s" is listed twice, so it is
    // drawn twice as often.
    static const char16_t* const kUnits[] = {u"a", u"b", u"i",      u"I",     u"k", u"K",
                                             u"s", u"S", u",",      u" ",     u"x", u"0",
                                             u"Y", u"s", u"\u212A", u"\u0130"};
    // True when every code unit of the text folds below 128, the condition for an item the
    // prefilter can take; an empty text passes too.
    auto foldsToAscii = [](const QString& text) {
        return std::all_of(text.begin(), text.end(),
                           [](QChar c) { return FoldCodePoint(c.unicode()) < 128; });
    };
    int found = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        test::RandomBytes random(seed);
        for (int round = 0; round < 300; ++round) {
            const QByteArray source = random.block(40, false);
            const QString sourceText = DecodeSystemCodePage(source);
            QStringList items;
            for (unsigned n = 1 + random.below(seed * 8); n > 0; --n) {
                QString item;
                // Short items in even rounds, items of 8 or more (the long grams) in odd ones.
                const auto length =
                    qsizetype(round % 2 == 0 ? 4 + random.below(5) : 8 + random.below(9));
                // A piece of the decoded source is taken only when the source is longer than the
                // length wanted.
                if (random.below(2) == 0 && sourceText.size() > length) {
                    item =
                        sourceText.mid(random.below(unsigned(sourceText.size() - length)), length);
                }
                // An empty item (when nothing was taken), a piece with any unit that does not fold
                // into ASCII, or a piece that came out short is replaced by one built from kUnits
                // at exactly the wanted length.
                if (!foldsToAscii(item) || item.size() < length) {
                    item.clear();
                    for (qsizetype k = 0; k < length; ++k) {
                        item += QString::fromUtf16(kUnits[random.below(std::size(kUnits))]);
                    }
                }
                items.append(item);
            }
            TextSetMatcher bytes(items, Method::Prefilter);
            // Every item is ASCII once folded and at least four units long, so the prefilter must
            // be chosen for each list.
            ASSERT_TRUE(bytes.usesPrefilter()) << items.join(u'|').toStdString();
            TextSetMatcher decoded(items, Method::Automaton);
            for (int line = 0; line < 20; ++line) {
                // Every fourth line is the source with up to seven bytes dropped from its start.
                // mid clamps at the end, so the line runs to the source's end or stops up to seven
                // bytes short of it. The other lines are random blocks of up to 59 bytes.
                const QByteArray lineBytes =
                    line % 4 == 0 ? source.mid(random.below(8), source.size() - random.below(8))
                                  : random.block(int(random.below(60)), false);
                const Found expected = decoded.matchingItems(DecodeSystemCodePage(lineBytes));
                found += expected.empty() ? 0 : 1;
                // The prefilter matcher is checked on decoded text as well as on bytes, both times
                // against the automaton.
                ASSERT_EQ(bytes.matchingItems(DecodeSystemCodePage(lineBytes)), expected)
                    << "seed " << seed << " round " << round << " line "
                    << lineBytes.toHex().toStdString() << " items "
                    << items.join(u'|').toStdString();
                ASSERT_EQ(bytes.matchingItemsInBytes(lineBytes), expected)
                    << "seed " << seed << " round " << round << " line "
                    << lineBytes.toHex().toStdString() << " items "
                    << items.join(u'|').toStdString();
            }
        }
    }
    // 20 lines in each of 1200 rounds make 24,000 lines, of which more than 1000 must hold an
    // item.
    EXPECT_GT(found, 1000);  // the lines do hold items, not only nothing
}

// The prefilter is declined when any item is shorter than four units (here "fig"), is empty, or
// keeps a letter outside ASCII after folding ("café"), or when there are no items. The random test
// above shows four-unit ASCII items being accepted.
TEST(TextSetInBytes, PrefilterLeavesShortEmptyAndNonAsciiItemsToTheAutomaton) {
    for (const QStringList& items : {QStringList{u"apple"_s, u"fig"_s},
                                     {u"apple"_s, u""_s},
                                     {u"apple"_s, u"caf\u00E9"_s},
                                     QStringList{}}) {
        TextSetMatcher matcher(items, Method::Prefilter);
        EXPECT_FALSE(matcher.usesPrefilter()) << items.join(u'|').toStdString();
    }
}

}  // namespace
}  // namespace tallowin
