// The marker search and the text sets against plain references, over texts made to defeat
// their fast paths (long runs with the difference at the end or near it, end markers whose
// difference comes first, items that end inside one another). The worst cases are large
// enough that a search whose time grows with search-text length x line length does not finish
// within the test's time limit.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "core/casefold.h"
#include "core/textdecoding.h"
#include "extract/betweenmarkers.h"
#include "extract/textsetmatcher.h"
#include "support/qtprinters.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using Method = TextSetMatcher::Method;

QString Repeat(const QString& piece, qsizetype times) {
    return piece.repeated(times);
}

// Where `needle` first occurs from `from` on, unit by unit, with case (folded: ignoring it).
qsizetype ReferenceFind(QStringView text, QStringView needle, qsizetype from, bool folded) {
    // Both sides are folded before the scan, so the match is sought unit by unit in folded text.
    const QString hay = folded ? FoldCase(text) : text.toString();
    const QString sought = folded ? FoldCase(needle) : needle.toString();
    // Tries every start from `from` on and compares the whole needle there. An empty needle is
    // found at `from` when it lies within the text, and a `from` past the end gives -1.
    for (qsizetype i = from; i + sought.size() <= hay.size(); ++i) {
        if (QStringView(hay).sliced(i, sought.size()) == sought) {
            return i;
        }
    }
    return -1;
}

// The stretches as the marker search defines them: the text cut at every end marker (with
// case), each piece but the last from its first start marker (ignoring case) on.
QStringList ReferenceStretches(QStringView text, QStringView start, QStringView end) {
    QStringList stretches;
    // An empty text or end marker gives no stretches. With an empty start marker, the start is
    // found at 0, so every non-empty piece is a whole stretch.
    if (text.isEmpty() || end.isEmpty()) {
        return stretches;
    }
    for (qsizetype pieceStart = 0;;) {
        // End markers are found with case, each sought from just after the previous one. Text
        // after the last end marker yields nothing.
        const qsizetype cut = ReferenceFind(text, end, pieceStart, false);
        if (cut < 0) {
            return stretches;
        }
        const QStringView piece = text.sliced(pieceStart, cut - pieceStart);
        // An empty piece, from an end marker at the very start or two back to back, gives no
        // stretch, even with an empty start marker.
        const qsizetype found = piece.isEmpty() ? -1 : ReferenceFind(piece, start, 0, true);
        if (found >= 0) {
            // The stretch keeps the start marker and stops before the end marker. In "<a>one</a>
            // <A>two</a>" with start "<a>" and end "</a>", the pieces "<a>one" and " <A>two" give
            // "<a>one" and "<A>two".
            stretches.append(piece.sliced(found).toString());
        }
        // The next piece begins after the whole end marker, so occurrences of the end marker never
        // overlap.
        pieceStart = cut + end.size();
    }
}

// Feeds the text to one StretchFinder in pieces of `piece` units, the last one shorter, and
// collects each stretch the callback reports. Agreeing with the reference means markers cut across
// piece ends are still found.
QStringList Streamed(QStringView text, QStringView start, QStringView end, qsizetype piece) {
    StretchFinder finder(start, end);
    QStringList stretches;
    for (qsizetype at = 0; at < text.size(); at += piece) {
        finder.feed(text.sliced(at, qMin(piece, text.size() - at)),
                    [&](QStringView stretch) { stretches.append(stretch.toString()); });
    }
    return stretches;
}

// The items of a set that occur in a line, by the reference.
std::vector<qsizetype> ReferenceItems(const QStringList& items, QStringView line) {
    std::vector<qsizetype> found;
    for (qsizetype k = 0; k < items.size(); ++k) {
        if (!line.isEmpty() && ReferenceFind(line, items[k], 0, true) >= 0) {
            found.push_back(k);
        }
    }
    return found;
}

// --- Markers -------------------------------------------------------------------------------

struct MarkerCase {
    const char* what;
    QString text;
    QString start;
    QString end;
};

void PrintTo(const MarkerCase& c, std::ostream* out) {
    *out << c.what;
}

const std::vector<MarkerCase>& MarkerCases() {
    // In "end marker matched with case", "end" does not cut the text, so the one piece "x START y
    // end z " gives the stretch "START y end z ". The long cases put thousands of units of a run
    // before the difference.
    static const std::vector<MarkerCase> cases = {
        {"ordinary", u"<a>one</a> <A>two</a>"_s, u"<a>"_s, u"</a>"_s},
        {"end marker matched with case", u"x START y end z END"_s, u"start"_s, u"END"_s},
        {"a long end marker with its difference first", Repeat(u"a"_s, 20000), u"s"_s,
         u"b"_s + Repeat(u"a"_s, 3000)},
        {"the same end marker found at the end",
         Repeat(u"a"_s, 20000) + u"s"_s + u"b"_s + Repeat(u"a"_s, 3000), u"a"_s,
         u"b"_s + Repeat(u"a"_s, 3000)},
        {"a periodic end marker", Repeat(u"ab"_s, 10000) + u"abbab"_s, u"a"_s,
         Repeat(u"ab"_s, 1000) + u"b"_s},
        {"a long start marker with its difference last",
         Repeat(u"a"_s, 20000) + u";"_s + Repeat(u"a"_s, 5000) + u"b;"_s,
         Repeat(u"a"_s, 3000) + u"b"_s, u";"_s},
        {"a long start marker with its difference before the last",
         Repeat(u"a"_s, 20000) + u";"_s + Repeat(u"A"_s, 5000) + u"BA;"_s,
         Repeat(u"a"_s, 3000) + u"ba"_s, u";"_s},
        {"a long start marker ending outside ASCII",
         Repeat(u"a"_s, 20000) + u";"_s + Repeat(u"a"_s, 5000) + u"\u00C9;"_s,
         Repeat(u"a"_s, 3000) + u"\u00E9"_s, u";"_s},
        {"surrogate pairs in both markers",
         Repeat(u"\U0001F600"_s, 5000) + u"|"_s + Repeat(u"\U0001F600"_s, 5000) + u"!|"_s,
         Repeat(u"\U0001F600"_s, 1000) + u"!"_s, u"|"_s},
    };
    return cases;
}

class AdversarialMarkers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(AdversarialMarkers, FindsTheStretchesOfTheReference) {
    const MarkerCase& c = GetParam();
    const QStringList expected = ReferenceStretches(c.text, c.start, c.end);
    EXPECT_EQ(ExtractBetweenMarkers(c.text, c.start, c.end), expected);
    // Besides the whole text, the same case is streamed in two piece sizes, so the markers are
    // split at different offsets.
    for (const qsizetype piece : {qsizetype(1000), qsizetype(4093)}) {
        EXPECT_EQ(Streamed(c.text, c.start, c.end, piece), expected) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AdversarialMarkers, ::testing::ValuesIn(MarkerCases()));

TEST(AdversarialMarkersRandomly, AgreesWithTheReference) {
    // A fixed seed draws the same 300 texts on every run, so a failing trial number can be
    // replayed.
    std::mt19937 random(23);
    // Includes a case pair (a, A), the Kelvin sign, which folds to "k", and an emoji of two UTF-16
    // units, so folding and surrogate pairs are exercised.
    const QString letters[] = {u"a"_s, u"A"_s, u"b"_s, u"\u212A"_s, u"k"_s, u"\U0001F600"_s};
    for (int trial = 0; trial < 300; ++trial) {
        QString text;
        const int size = int(random() % 2000);
        // Only the first `used` letters are drawn, 1 to 6 of them, so some trials hold only "a".
        const size_t used = 1 + random() % std::size(letters);
        while (text.size() < size) {
            // About one addition in eight is a drawn letter and the rest are "a", giving long
            // runs; an emoji can take the text one unit past `size`.
            text += random() % 8 == 0 ? letters[random() % used] : letters[0];
        }
        // Markers are cut from the text itself, so they usually occur in it. Half the time one
        // unit is then replaced to make a near miss, and an empty cut becomes "a".
        auto cut = [&](qsizetype most) {
            QString piece =
                text.mid(qsizetype(random() % (text.size() + 1)), 1 + qsizetype(random() % most));
            if (!piece.isEmpty() && random() % 2 == 0) {
                piece[qsizetype(random() % piece.size())] = letters[random() % used].front();
            }
            return piece.isEmpty() ? u"a"_s : piece;
        };
        const QString start = cut(200);
        // Half of the end markers are at most 3 units long, so they cut the text often and many
        // stretches arise.
        const QString end = cut(random() % 2 ? 3 : 200);
        const QStringList expected = ReferenceStretches(text, start, end);
        // ASSERT stops at the first failing trial and names it.
        ASSERT_EQ(ExtractBetweenMarkers(text, start, end), expected) << "trial " << trial;
        ASSERT_EQ(Streamed(text, start, end, 1 + qsizetype(random() % 700)), expected)
            << "trial " << trial;
    }
}

// --- Text sets -------------------------------------------------------------------------------

struct SetCase {
    const char* what;
    QStringList items;
    QString line;
};

void PrintTo(const SetCase& c, std::ostream* out) {
    *out << c.what;
}

// Items of 1 to `count` a's; for example, Nested(3) is {"a", "aa", "aaa"}. In a run of a's, each
// of them ends at almost every position.
QStringList Nested(qsizetype count) {
    QStringList items;
    for (qsizetype length = 1; length <= count; ++length) {
        items.append(Repeat(u"a"_s, length));
    }
    return items;
}

// Items that occur nowhere in the lines below, to make the sets large enough for their
// one-pass methods.
QStringList Filler() {
    return {u"pear"_s, u"plum"_s, u"kiwi"_s, u"lime"_s, u"date"_s, u"yuzu"_s, u"sloe"_s, u"fig,"_s};
}

const std::vector<SetCase>& SetCases() {
    // "the same item found at the end" needs folding, because the line is upper case and the item
    // lower case. In "some absent", the 151-unit line holds items 0 to 149 only: the longer nested
    // items and the 30,000-a item do not fit.
    static const std::vector<SetCase> cases = {
        {"ordinary", {u"apple"_s, u"PEAR"_s, u"plum"_s}, u"An apple, a Pear"_s},
        {"a long item with its difference last", Filler() << Repeat(u"a"_s, 2000) + u"b"_s,
         Repeat(u"a"_s, 20000)},
        {"the same item found at the end", Filler() << Repeat(u"a"_s, 2000) + u"b"_s,
         Repeat(u"A"_s, 20000) + u"B"_s},
        {"a long item with its difference before the last",
         Filler() << Repeat(u"a"_s, 2000) + u"ba"_s, Repeat(u"a"_s, 20000)},
        {"a long item ending outside ASCII", Filler() << Repeat(u"a"_s, 2000) + u"\u00E9"_s,
         Repeat(u"a"_s, 20000) + u"\u00C9"_s},
        {"a long item ending in a Kelvin sign", Filler() << Repeat(u"a"_s, 2000) + u"k"_s,
         Repeat(u"a"_s, 20000) + u"\u212A"_s},
        {"items that end inside one another", Nested(200), Repeat(u"a"_s, 20000)},
        {"items that end inside one another, some absent", Nested(200) << Repeat(u"a"_s, 30000),
         Repeat(u"a"_s, 150) + u"\u00E9"_s},
        {"periodic items", Filler() << Repeat(u"ab"_s, 1000) + u"b"_s << Repeat(u"ab"_s, 1000),
         Repeat(u"ab"_s, 10000)},
    };
    return cases;
}

class AdversarialTextSets : public ::testing::TestWithParam<std::tuple<SetCase, Method>> {};

TEST_P(AdversarialTextSets, FindsTheItemsOfTheReference) {
    // Each case runs once with every Method, as the Combine below pairs them.
    const auto& [c, method] = GetParam();
    const std::vector<qsizetype> expected = ReferenceItems(c.items, c.line);
    TextSetMatcher matcher(c.items, method);
    EXPECT_EQ(matcher.matchingItems(c.line), expected);
    // The byte path gets the UTF-8 form of the same line and must agree item for item.
    EXPECT_EQ(matcher.matchingItemsInBytes(c.line.toUtf8()), expected);
    // Again, so the second line of a matcher is seen afresh.
    EXPECT_EQ(matcher.matchingItemsInBytes(c.line.toUtf8()), expected);
    EXPECT_EQ(matcher.matchingItems(c.line), expected);
}

// 9 cases times 4 methods give 36 tests.
INSTANTIATE_TEST_SUITE_P(Cases, AdversarialTextSets,
                         ::testing::Combine(::testing::ValuesIn(SetCases()),
                                            ::testing::Values(Method::Fastest, Method::Automaton,
                                                              Method::EachItem,
                                                              Method::Prefilter)));

TEST(AdversarialTextSetsRandomly, AgreesWithTheReference) {
    std::mt19937 random(29);
    // é, which takes two bytes in UTF-8, replaces the emoji here, so these lines hold no surrogate
    // pairs.
    const QString letters[] = {u"a"_s, u"A"_s, u"b"_s, u"\u212A"_s, u"k"_s, u"\u00E9"_s};
    const Method methods[] = {Method::Fastest, Method::Automaton, Method::EachItem,
                              Method::Prefilter};
    for (int trial = 0; trial < 200; ++trial) {
        QString line;
        const int size = int(random() % 1500);
        const size_t used = 1 + random() % std::size(letters);
        while (line.size() < size) {
            line += random() % 8 == 0 ? letters[random() % used] : letters[0];
        }
        QStringList items;
        // One to twelve items, each a slice of the line asking for 4 to 303 units. A slice near
        // the end may be shorter, and an empty one becomes "aaaa".
        for (int k = int(1 + random() % 12); k > 0; --k) {
            QString item =
                line.mid(qsizetype(random() % (line.size() + 1)), 4 + qsizetype(random() % 300));
            if (!item.isEmpty() && random() % 2 == 0) {
                // Turning one unit into 'b' makes the item a near miss that is usually absent from
                // the line.
                item[qsizetype(random() % item.size())] = u'b';
            }
            items.append(item.isEmpty() ? u"aaaa"_s : item);
        }
        const std::vector<qsizetype> expected = ReferenceItems(items, line);
        for (const Method method : methods) {
            TextSetMatcher matcher(items, method);
            ASSERT_EQ(matcher.matchingItems(line), expected) << "trial " << trial;
            // Every method must agree with the reference on both the decoded text and its UTF-8
            // bytes.
            ASSERT_EQ(matcher.matchingItemsInBytes(line.toUtf8()), expected) << "trial " << trial;
        }
    }
}

// --- Worst cases at full size ----------------------------------------------------------------

constexpr qsizetype kLine = 4'000'000;
// 100,000 a's before a differing tail, sought in lines of 4,000,000 units. A search retrying each
// start would make about 4e11 comparisons.
constexpr qsizetype kRun = 100'000;

class WorstCaseMarkers : public ::testing::TestWithParam<QString> {};

TEST_P(WorstCaseMarkers, ALongStartMarkerIsSoughtInLinearTime) {
    // 100,000 a's then the tail: in the first line of a's it matches all but the tail at nearly
    // every position.
    const QString start = Repeat(u"a"_s, kRun) + GetParam();
    // The second piece is capital A's ending in the tail, so the one match, found ignoring case,
    // sits at its end. The stretch is the last 100,000 A's plus the tail.
    const QString text =
        Repeat(u"a"_s, kLine) + u"|"_s + Repeat(u"A"_s, kLine) + GetParam() + u"|"_s;
    const auto stretches = FindStretchesBetweenMarkers(text, start, u"|"_s);
    ASSERT_EQ(stretches.size(), size_t(1));
    EXPECT_EQ(stretches[0].size(), kRun + GetParam().size());
    // Streamed in pieces of 65,536 units, the 100,001-or-more-unit marker spans at least two
    // pieces and still gives one stretch.
    EXPECT_EQ(Streamed(text, start, u"|"_s, 65536).size(), 1);
}

TEST_P(WorstCaseMarkers, ALongEndMarkerIsSoughtInLinearTime) {
    // Matched with case, the end marker's difference put first.
    QString end = GetParam();
    // The tail is reversed, "ba" becoming "ab", and 100,000 a's follow it.
    std::reverse(end.begin(), end.end());
    end += Repeat(u"a"_s, kRun);
    const QString text = Repeat(u"a"_s, kLine);
    // Text of a's alone never holds the end marker, so there is no cut and no stretch.
    EXPECT_TRUE(FindStretchesBetweenMarkers(text, u"a"_s, end).empty());
    EXPECT_TRUE(Streamed(text, u"a"_s, end, 65536).isEmpty());
    const QString found = u"x"_s + end + u"y"_s;
    // The one piece is the a's plus "x", and its only "x" gives the stretch "x".
    EXPECT_EQ(FindStretchesBetweenMarkers(text + found, u"x"_s, end).size(), size_t(1));
    // The pieces are "x", then "y" with 4,000,000 a's and "x", each giving the stretch "x". The
    // trailing "y" has no end marker after it.
    EXPECT_EQ(ExtractBetweenMarkers(found + text + found, u"x"_s, end),
              (QStringList{u"x"_s, u"x"_s}));
}

INSTANTIATE_TEST_SUITE_P(Shapes, WorstCaseMarkers, ::testing::Values(u"b"_s, u"ba"_s, u"\u00E9"_s));

class WorstCaseTextSets : public ::testing::TestWithParam<Method> {};

TEST_P(WorstCaseTextSets, LongItemsAreSoughtInLinearTime) {
    // 4,000,000 'a' bytes, read by the byte path as they are and by the text path after Latin-1
    // decoding.
    const QByteArray line(kLine, 'a');
    const QString decoded = QString::fromLatin1(line);
    for (const QString& tail : {u"b"_s, u"ba"_s, u"\u00E9"_s}) {
        // The long item never occurs, whatever its tail, while "aaaa" occurs everywhere. With 8
        // filler items, the only index expected is 9.
        const QStringList items = Filler() << Repeat(u"a"_s, kRun) + tail << u"aaaa"_s;
        TextSetMatcher matcher(items, GetParam());
        const std::vector<qsizetype> onlyTheShort{items.size() - 1};
        EXPECT_EQ(matcher.matchingItemsInBytes(line), onlyTheShort);
        EXPECT_EQ(matcher.matchingItems(decoded), onlyTheShort);
    }
}

TEST_P(WorstCaseTextSets, ItemsEndingInsideOneAnotherAreReportedInLinearTime) {
    // 1,000 items of 500,500 units in all, each ending at almost every position of the line.
    const QStringList items = Nested(1000);
    const QByteArray line(kLine, 'a');
    TextSetMatcher matcher(items, GetParam());
    // All indexes from 0 to 999 in order. With each item ending at nearly every one of the
    // 4,000,000 positions, there are about 4e9 ends in all.
    std::vector<qsizetype> all(size_t(items.size()));
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(matcher.matchingItemsInBytes(line), all);
    EXPECT_EQ(matcher.matchingItems(QString::fromLatin1(line)), all);
}

INSTANTIATE_TEST_SUITE_P(Methods, WorstCaseTextSets,
                         ::testing::Values(Method::Fastest, Method::Automaton, Method::EachItem,
                                           Method::Prefilter));

}  // namespace
}  // namespace tallowin
