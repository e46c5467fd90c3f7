#include "core/textmatcher.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/lines.h"
#include "core/textdecoding.h"
#include "support/qtprinters.h"
#include "support/randombytes.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

// The lines of `block` the matcher finds by searching its bytes, decoded.
QStringList FoundLines(TextMatcher& matcher, QByteArrayView block) {
    QStringList found;
    ByteLine line;
    LineMatch match = LineMatch::No;
    for (qsizetype from = 0;
         from < block.size() && matcher.nextMatchingLine(block, from, line, match);
         from = line.next) {
        EXPECT_GE(line.start, from);
        EXPECT_GT(line.next, line.start);
        EXPECT_EQ(match, LineMatch::Yes);
        found.append(DecodeSystemCodePage(block.sliced(line.start, line.end - line.start)));
    }
    return found;
}

// The lines of the decoded block the matcher accepts one by one.
QStringList DecodedLines(TextMatcher& matcher, QByteArrayView block) {
    const QString text = DecodeSystemCodePage(block);
    QStringList found;
    for (qsizetype at = 0; at < text.size();) {
        const ByteLine span = LineStartingAt(QStringView(text), at);
        const QStringView line = QStringView(text).sliced(span.start, span.end - span.start);
        if (matcher.matchLine(line) == LineMatch::Yes) {
            found.append(line.toString());
        }
        at = span.next;
    }
    return found;
}

// The lines of the decoded block the regular expression alone matches, each as UTF-8.
QStringList ReferenceRegexLines(const QString& pattern, const SearchOptions& options,
                                QByteArrayView block) {
    const RegexSearch regex(pattern, {options.matchCase, options.wholeWord});
    const QString text = DecodeSystemCodePage(block);
    QStringList found;
    for (qsizetype at = 0; at < text.size();) {
        const ByteLine span = LineStartingAt(QStringView(text), at);
        const QString line = text.mid(span.start, span.end - span.start);
        if (regex.matchLine(line.toUtf8()) == RegexSearch::Outcome::Match) {
            found.append(line);
        }
        at = span.next;
    }
    return found;
}

constexpr SearchOptions kPlain{};
constexpr SearchOptions kCase{true, false, false};
constexpr SearchOptions kWord{false, true, false};
constexpr SearchOptions kCaseWord{true, true, false};
constexpr SearchOptions kRegex{false, false, true};
constexpr SearchOptions kRegexCase{true, false, true};
constexpr SearchOptions kRegexWord{false, true, true};

struct MatcherCase {
    const char* name;
    QString text;
    SearchOptions options;
    QByteArray block;
    QStringList expected;
};

void PrintTo(const MatcherCase& c, std::ostream* out) {
    *out << c.name;
}

class Matcher : public ::testing::TestWithParam<MatcherCase> {};

// Searching the bytes and testing decoded lines one by one give the same lines.
TEST_P(Matcher, FindsTheLinesInBytesAndInDecodedText) {
    const MatcherCase& c = GetParam();
    TextMatcher matcher(c.text, c.options);
    ASSERT_TRUE(matcher.isValid()) << matcher.errorText().toStdString();
    EXPECT_EQ(FoundLines(matcher, c.block), c.expected);
    EXPECT_EQ(DecodedLines(matcher, c.block), c.expected);
}

const QByteArray kErrBlock = "ERR: disk\nan error\r\nBerry\rERRs\nfoo_ERR\nx ERR-3\n(err)";

INSTANTIATE_TEST_SUITE_P(
    Options, Matcher,
    ::testing::Values(
        MatcherCase{"PlainIgnoresCase",
                    u"err"_s,
                    kPlain,
                    kErrBlock,
                    {u"ERR: disk"_s, u"an error"_s, u"Berry"_s, u"ERRs"_s, u"foo_ERR"_s,
                     u"x ERR-3"_s, u"(err)"_s}},
        MatcherCase{"MatchCase",
                    u"ERR"_s,
                    kCase,
                    kErrBlock,
                    {u"ERR: disk"_s, u"ERRs"_s, u"foo_ERR"_s, u"x ERR-3"_s}},
        MatcherCase{"MatchCaseOutsideAscii",
                    u"\u00C9t\u00E9"_s,
                    kCase,
                    "\xC3\x89t\xC3\xA9\n\xC3\xA9t\xC3\xA9\n\xC9t\xE9",
                    {u"\u00C9t\u00E9"_s, u"\u00C9t\u00E9"_s}},
        MatcherCase{
            "WholeWord", u"err"_s, kWord, kErrBlock, {u"ERR: disk"_s, u"x ERR-3"_s, u"(err)"_s}},
        MatcherCase{"WholeWordMatchCase",
                    u"ERR"_s,
                    kCaseWord,
                    "ERR\nerr\nERRERR ERR",
                    {u"ERR"_s, u"ERRERR ERR"_s}},
        // A later whole-word occurrence counts though an earlier one is inside a word.
        MatcherCase{
            "WholeWordLaterInTheLine", u"cat"_s, kWord, "concat cat\nconcat", {u"concat cat"_s}},
        // Letters outside ASCII, combining marks and digits of any script are word characters;
        // punctuation and symbols are not.
        MatcherCase{"WholeWordUnicodeLetters",
                    u"ab"_s,
                    kWord,
                    "\xC3\xA9"
                    "ab\nab\xD0\xB6\nab\xCC\x81\nab\xD9\xA1\n\xE2\x80\x94"
                    "ab\xE2\x82\xAC",
                    {u"\u2014ab\u20AC"_s}},
        MatcherCase{"WholeWordInvalidBytesAreWindows1252Letters",
                    u"ab"_s,
                    kWord,
                    "\xE9"
                    "ab\n\x93"
                    "ab\x94",
                    {u"\u201Cab\u201D"_s}},
        MatcherCase{
            "WholeWordTextEndingInPunctuation", u"x-"_s, kWord, "ax-\nx-b\n x- ", {u" x- "_s}},
        MatcherCase{"RegexDates",
                    u"2026-0[1-3]-\\d\\d"_s,
                    kRegex,
                    "2026-02-17 a\n2026-04-01 b\r\nx2026-03-31",
                    {u"2026-02-17 a"_s, u"x2026-03-31"_s}},
        MatcherCase{
            "RegexAnchorsAreEachLine", u"^b.*$"_s, kRegex, "a\nb1\r\nB2\rab", {u"b1"_s, u"B2"_s}},
        MatcherCase{
            "RegexEndAnchorBeforeCrLf", u"x$"_s, kRegexCase, "ax\r\nxa\rbx", {u"ax"_s, u"bx"_s}},
        MatcherCase{"RegexEmptyMatchMatchesEveryLine",
                    u"z*"_s,
                    kRegex,
                    "a\n\nb\r\n",
                    {u"a"_s, QString(), u"b"_s}},
        MatcherCase{"RegexEmptyLines", u"^$"_s, kRegex, "a\n\n\r\nb\n", {QString(), QString()}},
        MatcherCase{"RegexNeverAcrossALineEnd", u"a\\s+b"_s, kRegex, "a\nb\na  b", {u"a  b"_s}},
        // Negative look-arounds, atomic groups and possessive repeats see only the line.
        MatcherCase{"RegexNegativeLookBehindAtTheLineStart",
                    u"(?<!\\s)id"_s,
                    kRegex,
                    "x\nid\n id",
                    {u"id"_s}},
        MatcherCase{"RegexPossessiveToTheLineEnd", u"a\\s*+$"_s, kRegex, "a  \nb\na b", {u"a  "_s}},
        MatcherCase{
            "RegexSubjectAnchors", u"\\Aa.\\z"_s, kRegex, "ab\nxab\nab\r\nabc", {u"ab"_s, u"ab"_s}},
        MatcherCase{"RegexWholeWord",
                    u"er+"_s,
                    kRegexWord,
                    "err\nerror\nx ERRR y",
                    {u"err"_s, u"x ERRR y"_s}},
        MatcherCase{"RegexWindows1252Line",
                    u"caf.$"_s,
                    kRegex,
                    "caf\xE9\ncaf\xC3\xA9\ncafe!",
                    {u"caf\u00E9"_s, u"caf\u00E9"_s}},
        MatcherCase{"RegexMatchCase", u"Err"_s, kRegexCase, "ERR\nErr\nerr", {u"Err"_s}},
        // The literal every match holds is read from the pattern's own syntax: the bounds of
        // counted repeats, POSIX classes and repeats that allow none are no part of it.
        MatcherCase{
            "RegexCountedRepeat", u"\\d{1,3}"_s, kRegex, "id 12 here\nnone", {u"id 12 here"_s}},
        MatcherCase{"RegexCountedLetters",
                    u"x{100}"_s,
                    kRegex,
                    QByteArray(100, 'x') + "\nxx",
                    {QString(100, u'x')}},
        MatcherCase{"RegexBoundsAfterAGroup",
                    u"(order|customer) \\d{1,2}$"_s,
                    kRegex,
                    "order 7,customer 42\norder 123",
                    {u"order 7,customer 42"_s}},
        MatcherCase{"RegexPosixClass",
                    u"foo[[:space:]]bar"_s,
                    kRegex,
                    "foo bar\nfoo\tbar\nfoo]bar",
                    {u"foo bar"_s, u"foo\tbar"_s}},
        MatcherCase{"RegexPosixClassBeforeALiteral",
                    u"[[:upper:]]bar"_s,
                    kRegexCase,
                    "fooXbar\nfoo]bar",
                    {u"fooXbar"_s}},
        MatcherCase{"RegexOptionalAtoms",
                    u"colou?r{0,1}ed"_s,
                    kRegex,
                    "colored\ncoloued\ncolo",
                    {u"colored"_s, u"coloued"_s}},
        MatcherCase{
            "RegexLongSCaseIgnored", u"jumps"_s, kRegex, "jump\xC5\xBF\njump", {u"jump\u017F"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

// Byte searches of the literal options against testing decoded lines one by one, on texts made
// of the pieces where bytes and decoded text part ways.
TEST(Matcher, LiteralOptionsFindTheLinesOfTheDecodedPathInRandomTexts) {
    for (const SearchOptions options : {kCase, kWord, kCaseWord}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            test::RandomBytes random(seed);
            for (int round = 0; round < 1500; ++round) {
                const QByteArray block = random.block(int(random.below(seed * 12)));
                const QString text = random.searchText(DecodeSystemCodePage(block));
                TextMatcher matcher(text, options);
                ASSERT_EQ(FoundLines(matcher, block), DecodedLines(matcher, block))
                    << "seed " << seed << " round " << round << " text " << text.toStdString()
                    << " block " << block.toHex().toStdString() << " case " << options.matchCase
                    << " word " << options.wholeWord;
            }
        }
    }
}

// A regular expression searched over whole blocks finds what matching each line finds, for
// patterns the block search takes and patterns it leaves to the lines.
TEST(Matcher, RegexOverBlocksFindsTheLinesOfLineByLine) {
    const QString patterns[] = {
        u"k"_s,
        u"^i"_s,
        u"s$"_s,
        u"\\s"_s,
        u"[^a]{2}"_s,
        u"a.*b"_s,
        u"(?s)x.*0"_s,
        u"\\bK"_s,
        u"(?<!\\s)x"_s,
        u"\\w+?\\s*+$"_s,
        u"^$"_s,
        u"I|\\d|fox"_s,
        u"(?=a)"_s,
        u"\\R"_s,
        u"\u00E9|\u0130"_s,
        u"(a)\\1"_s,
        u"[\\r\\n]"_s,
        u"(?m)^k"_s,
        u"\\Ax"_s,
        u"(?>a+)b"_s,
        // Patterns with a literal every match holds, which finds the lines worth matching.
        u"quick"_s,
        u"jumps\\b"_s,
        u"o[vx]er"_s,
        u"bro?wn fox"_s,
        u"ov+er"_s,
        u"the\\s+q"_s,
        u"qui.k"_s,
        u"fox$"_s,
        u"\\.quick"_s,
        u"x{0}fox"_s,
        u"x{1,3}"_s,
        u"o{2}"_s,
        u"[[:alpha:]]ox"_s,
        u"[]a]bc"_s,
        u"f[[:lower:]]x\\b"_s,
    };
    for (const QString& pattern : patterns) {
        for (const SearchOptions options : {kRegex, kRegexCase, kRegexWord}) {
            test::RandomBytes random(7);
            for (int round = 0; round < 400; ++round) {
                // As generated (mostly not UTF-8, searched line by line), and its UTF-8 form
                // (searched over the block).
                const QByteArray generated = random.block(int(random.below(40)));
                for (const QByteArray& block :
                     {generated, DecodeSystemCodePage(generated).toUtf8()}) {
                    TextMatcher matcher(pattern, options);
                    ASSERT_TRUE(matcher.isValid()) << pattern.toStdString();
                    const QStringList expected = ReferenceRegexLines(pattern, options, block);
                    ASSERT_EQ(FoundLines(matcher, block), expected)
                        << pattern.toStdString() << " round " << round << " block "
                        << block.toHex().toStdString();
                    ASSERT_EQ(DecodedLines(matcher, block), expected);
                }
            }
        }
    }
}

// Every character of the regular expression's own syntax escaped, as a user would quote one.
QString EscapedLiteral(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c.unicode() < 128 && !c.isLetterOrNumber() && c != u' ') {
            escaped += u'\\';
        }
        escaped += c;
    }
    return escaped;
}

// An escaped literal as a regular expression finds the lines the literal search finds, both
// case modes and whole words, on texts without the few characters whose case the two fold
// differently (listed in the next test).
TEST(Matcher, AnEscapedLiteralAsARegexFindsTheLiteralsLines) {
    static const char* const kPieces[] = {"a",
                                          "b",
                                          "A",
                                          "B",
                                          "x",
                                          "K",
                                          " ",
                                          ",",
                                          "0",
                                          "_",
                                          ".",
                                          "*",
                                          "(",
                                          "[",
                                          "\\",
                                          "?",
                                          "+",
                                          "$",
                                          "^",
                                          "|",
                                          "-",
                                          "\xC3\xA9",
                                          "\xC3\x89",
                                          "\xD0\xB6",
                                          "\xD0\x96",
                                          "\xCE\xA3",
                                          "\xCF\x83",
                                          "\xC3\x9F",
                                          "\xE6\x9D\xB1",
                                          "\xE2\x82\xAC",
                                          "\xE9",
                                          "\xFF",
                                          "\n",
                                          "\r\n"};
    std::mt19937 random(11);
    const auto below = [&](size_t n) { return size_t(random() % n); };
    for (int round = 0; round < 3000; ++round) {
        QByteArray block;
        for (size_t n = below(30); n > 0; --n) {
            block += kPieces[below(std::size(kPieces))];
        }
        const QString decoded = DecodeSystemCodePage(block);
        QString text;
        for (size_t n = 1 + below(3); n > 0; --n) {
            text += DecodeSystemCodePage(kPieces[below(std::size(kPieces) - 2)]);
        }
        if (below(2) == 0 && !decoded.isEmpty()) {
            const qsizetype start = qsizetype(below(size_t(decoded.size())));
            text = decoded.mid(start, 1 + qsizetype(below(4)));
        }
        if (text.contains(u'\n') || text.contains(u'\r') || text.isEmpty()) {
            continue;
        }
        for (const bool matchCase : {false, true}) {
            for (const bool wholeWord : {false, true}) {
                TextMatcher literal(text, {matchCase, wholeWord, false});
                TextMatcher regex(EscapedLiteral(text), {matchCase, wholeWord, true});
                ASSERT_TRUE(regex.isValid()) << EscapedLiteral(text).toStdString();
                ASSERT_EQ(FoundLines(regex, block), FoundLines(literal, block))
                    << "round " << round << " text " << text.toStdString() << " block "
                    << block.toHex().toStdString() << " case " << matchCase << " word "
                    << wholeWord;
            }
        }
    }
}

// Where the literal search's folding (simple lower-casing) and the regular expression's
// (Unicode simple case folding) part ways, with case ignored.
TEST(Matcher, TheFewFoldingDifferencesAreAsDocumented) {
    const struct {
        QString text;
        QString line;
        bool literal;
        bool regex;
    } cases[] = {
        {u"i"_s, u"\u0130"_s, true, false},       // İ lowers to i; PCRE2 keeps it apart
        {u"s"_s, u"\u017F"_s, false, true},       // ſ is its own lower case; PCRE2 folds it to s
        {u"\u03C3"_s, u"\u03C2"_s, false, true},  // final sigma
        {u"\u03BC"_s, u"\u00B5"_s, false, true},  // micro sign and mu
        {u"k"_s, u"\u212A"_s, true, true},        // the Kelvin sign folds to k in both
        {u"\u00DF"_s, u"\u1E9E"_s, true, true},   // capital sharp s in both
    };
    for (const auto& c : cases) {
        TextMatcher literal(c.text, kPlain);
        TextMatcher regex(c.text, kRegex);
        EXPECT_EQ(literal.matchLine(QStringView(c.line)) == LineMatch::Yes, c.literal)
            << c.line.toStdString();
        EXPECT_EQ(regex.matchLine(QStringView(c.line)) == LineMatch::Yes, c.regex)
            << c.line.toStdString();
    }
}

// A line that needs more than the bounded work is undecided, in bytes and in decoded text, and
// the lines after it are still searched.
TEST(Matcher, ALineTooHardForTheExpressionIsUndecided) {
    TextMatcher matcher(u"^(a+)+$"_s, kRegex);
    const QByteArray hard = QByteArray(40, 'a') + 'b';
    const QByteArray block = "aaa\n" + hard + "\naa\n";
    ByteLine line;
    LineMatch match = LineMatch::No;
    std::vector<LineMatch> matches;
    for (qsizetype from = 0; matcher.nextMatchingLine(block, from, line, match); from = line.next) {
        matches.push_back(match);
    }
    EXPECT_EQ(matches,
              (std::vector<LineMatch>{LineMatch::Yes, LineMatch::Undecided, LineMatch::Yes}));
    EXPECT_EQ(matcher.matchLine(QStringView(QString::fromLatin1(hard))), LineMatch::Undecided);
}

TEST(Matcher, APatternThatDoesNotCompileSaysWhyAndWhere) {
    const TextMatcher matcher(u"(ab"_s, kRegex);
    EXPECT_FALSE(matcher.isValid());
    EXPECT_EQ(matcher.errorText(), u"missing closing parenthesis at offset 3"_s);
    EXPECT_TRUE(TextMatcher(u"(ab"_s, kPlain).isValid());
}

}  // namespace
}  // namespace tallowin
