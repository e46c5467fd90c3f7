/*
 * Checks RegexSearch one line at a time. Each match case builds a search from a pattern and
 * options, requires it to compile, and compares the three-way Outcome of matchLine with the
 * expected one. A refused pattern must report a fixed error text that names an offset, and must
 * still answer NoMatch for any line. Two work tests show that runaway backtracking or deep
 * recursion gives TooMuchWork for that one line, while the same search object stays usable for the
 * lines after it.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "core/regexsearch.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using Outcome = RegexSearch::Outcome;

// One row of the match table. name becomes the test's suffix and its printed form, and line holds
// raw bytes, as matchLine receives them.
struct MatchCase {
    const char* name;
    QString pattern;
    RegexOptions options;
    QByteArray line;
    Outcome expected;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

class RegexLines : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RegexLines, MatchAsDescribed) {
    const MatchCase& c = GetParam();
    const RegexSearch search(c.pattern, c.options);
    // Stops the case before matching if the pattern is refused, and shows the search's own error
    // text, so a broken table pattern is not mistaken for a NoMatch.
    ASSERT_TRUE(search.isValid()) << search.errorText().toStdString();
    EXPECT_EQ(search.matchLine(c.line), c.expected);
}

// RegexOptions is filled in order: the first flag is match case and the second is whole word, as
// the cases that use kMatchCase and kWord show. The default leaves both off.
constexpr RegexOptions kIgnoreCase{};
constexpr RegexOptions kMatchCase{true, false};
constexpr RegexOptions kWord{false, true};
constexpr RegexOptions kWordMatchCase{true, true};

// Lines are UTF-8 bytes. A line with invalid sequences still matches on its valid part, but a
// pattern that needs the whole line to be characters gets NoMatch. With whole word on, a hit next
// to a letter, mark, digit or underscore does not count. A later hit that stands alone in the same
// line still makes the line match, as in "BERRY then ERR" and "hotdog cat".
const MatchCase kCases[] = {
    {"ALiteral", u"pineapple"_s, kIgnoreCase, "1,pineapple,2", Outcome::Match},
    {"CaseIgnoredByDefault", u"pineapple"_s, kIgnoreCase, "1,PineApple,2", Outcome::Match},
    {"CaseIgnoredOutsideAscii", u"σίσυφος"_s, kIgnoreCase, "ΣΊΣΥΦΟΣ", Outcome::Match},
    {"MatchCaseTellsCaseApart", u"pineapple"_s, kMatchCase, "1,PineApple,2", Outcome::NoMatch},
    {"MatchCaseFindsTheSameCase", u"PineApple"_s, kMatchCase, "1,PineApple,2", Outcome::Match},
    {"DateClass", u"2026-0[1-3]-\\d\\d"_s, kIgnoreCase, "due 2026-02-17 noon", Outcome::Match},
    {"DateClassOutsideTheRange", u"2026-0[1-3]-\\d\\d"_s, kIgnoreCase, "due 2026-04-17",
     Outcome::NoMatch},
    {"DigitsSeeUnicode", u"^\\d+$"_s, kIgnoreCase, "\xd9\xa1\xd9\xa2\xd9\xa3", Outcome::Match},
    {"AnchorsAreTheLine", u"^order$"_s, kIgnoreCase, "order", Outcome::Match},
    {"AnEmptyMatchMatchesEveryLine", u"x*"_s, kIgnoreCase, "anything", Outcome::Match},
    {"AnEmptyLine", u"^$"_s, kIgnoreCase, "", Outcome::Match},
    {"LookAround", u"(?<=id=)\\d+(?!\\d)"_s, kIgnoreCase, "id=42;", Outcome::Match},
    {"BackReference", u"(\\w+) \\1"_s, kIgnoreCase, "the the end", Outcome::Match},
    {"BytesThatAreNotUtf8AreSkipped", u"needle"_s, kIgnoreCase, "\xff\xfe needle \xc3",
     Outcome::Match},
    {"BytesThatAreNotUtf8MatchNothing", u"^.+$"_s, kIgnoreCase, "\xff\xfe", Outcome::NoMatch},
    // Whole word: letters, marks, decimal digits and connector punctuation are word characters.
    {"WordAlone", u"ERR"_s, kWord, "ERR: disk", Outcome::Match},
    {"WordInsideAWord", u"ERR"_s, kWord, "BERRY", Outcome::NoMatch},
    {"WordBeforeADigit", u"ERR"_s, kWord, "ERR5", Outcome::NoMatch},
    {"WordBeforeAnUnderscore", u"ERR"_s, kWord, "ERR_1", Outcome::NoMatch},
    {"WordBeforeAHyphen", u"ERR"_s, kWord, "ERR-1", Outcome::Match},
    {"WordAfterALetterOutsideAscii", u"ERR"_s, kWord,
     "\xc3\xa9"
     "ERR ERR\xc3\xa9",
     Outcome::NoMatch},
    {"WordBeforeAMark", u"ERR"_s, kWord, "ERR\xcc\x81", Outcome::NoMatch},
    {"WordLaterInTheLine", u"ERR"_s, kWord, "BERRY then ERR", Outcome::Match},
    {"WordIgnoresCase", u"err"_s, kWord, "an ERR here", Outcome::Match},
    {"WordWithMatchCase", u"err"_s, kWordMatchCase, "an ERR here", Outcome::NoMatch},
    {"WordAroundAnAlternation", u"cat|dog"_s, kWord, "hotdog cat", Outcome::Match},
    {"WordAroundAnAlternationInsideWords", u"cat|dog"_s, kWord, "hotdog catalog", Outcome::NoMatch},
};

// Turns each case's name into the test's suffix. gtest needs these to be unique and made only of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RegexLines, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A pattern the search must refuse, with the exact error text expected, including the offset in
// the pattern where parsing failed.
struct BadPattern {
    const char* name;
    QString pattern;
    RegexOptions options;
    QString error;
};

class RegexRefusals : public ::testing::TestWithParam<BadPattern> {};

TEST_P(RegexRefusals, SayWhyAndWhere) {
    const RegexSearch search(GetParam().pattern, GetParam().options);
    EXPECT_FALSE(search.isValid());
    EXPECT_EQ(search.errorText(), GetParam().error);
    // A refused search still answers matchLine, and the answer is NoMatch.
    EXPECT_EQ(search.matchLine("anything"), Outcome::NoMatch);
}

// The error offsets count from the start of the pattern as written: "(abc|de" reports offset 7
// both with and without whole word. In the "(?x)" case the trailing comment runs to the end, and
// the error lands at offset 13, the length of the pattern as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegexRefusals,
    ::testing::Values(BadPattern{"MissingParenthesis", u"(abc|de"_s, kIgnoreCase,
                                 u"missing closing parenthesis at offset 7"_s},
                      BadPattern{"MissingParenthesisAsAWord", u"(abc|de"_s, kWord,
                                 u"missing closing parenthesis at offset 7"_s},
                      BadPattern{"UnmatchedParenthesis", u"a)b"_s, kWord,
                                 u"unmatched closing parenthesis at offset 1"_s},
                      BadPattern{"NothingToRepeat", u"*x"_s, kIgnoreCase,
                                 u"quantifier does not follow a repeatable item at offset 0"_s},
                      BadPattern{"CommentThatTakesTheWordTest", u"(?x)ab # note"_s, kWord,
                                 u"missing closing parenthesis at offset 13"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// Nested repetition backtracks without end on a line that almost matches: the search gives up
// on that line within its limits and answers the next one as usual.
TEST(RegexWork, ACatastrophicPatternGivesUpOnTheLineAndGoesOn) {
    // On forty 'a' then 'b', the nested groups can split the run of a's in about 2^39 ways, and
    // each split fails at the 'b'. The first call must therefore end in TooMuchWork.
    const RegexSearch search(u"^(a+)+$"_s, kIgnoreCase);
    ASSERT_TRUE(search.isValid());
    const QByteArray almost = QByteArray(40, 'a') + 'b';
    EXPECT_EQ(search.matchLine(almost), Outcome::TooMuchWork);
    // The same object then matches a plain run of a's and rejects "b", so hitting the limit on one
    // line leaves nothing behind that affects the next line.
    EXPECT_EQ(search.matchLine(QByteArray(40, 'a')), Outcome::Match);
    EXPECT_EQ(search.matchLine("b"), Outcome::NoMatch);
}

// A pattern that recurses deeply on a long line needs stack or heap beyond the bounds.
TEST(RegexWork, DeepRecursionOnALongLineIsTooMuchWork) {
    // The first branch fails at once on a line of x's. The second branch recurses into group 1
    // once per 'x', so two million x's nest that deep, and the search must answer TooMuchWork
    // instead of running out of stack.
    const RegexSearch search(u"^(?:a|b)*+c|^((?:x(?1)?))$"_s, kIgnoreCase);
    ASSERT_TRUE(search.isValid());
    EXPECT_EQ(search.matchLine(QByteArray(2'000'000, 'x')), Outcome::TooMuchWork);
}

}  // namespace
}  // namespace tallowin
