/*
 * Runs the command-line tool's containing, not-containing, numbers and all commands, and checks
 * each case with CheckCase. Each shared ContainingCase is rebuilt into a CliCase, with its
 * arguments built in a fixed order and its expected output built from its rows. The other suites
 * list CliCases directly: the fixture files, the arguments, the expected standard output and,
 * where given, the error text and a status number. In these tables a refusal carries 2 and a
 * problem with one file carries 1.
 */
#include <gtest/gtest.h>

#include "cli/cliprocess.h"
#include "support/containingcases.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// f.csv has CRLF endings and a trailing blank line, and g.csv holds the same row twice, differing
// only in case; the expected rows show the carriage returns gone.
const std::vector<FixtureFile> kFruit = {
    {u"f.csv"_s, "Green APPLE,12\r\nPineapple,3\r\nPear,4\r\n\r\n"},
    {u"g.csv"_s, "pineapple,3\nPineapple,3\n"},
};

// The shared cases on the command line: "containing" or "not-containing" with --dedupe and
// --source, each row on a line of its own, after its source path and a tab with --source.
class SharedContainingCases : public ::testing::TestWithParam<ContainingCase> {};

// Arguments go in this order: the command, --dedupe, --source, the search flags, the text and then
// the files; fileNames() feeds both the argument list and the row prefixes.
TEST_P(SharedContainingCases, PrintTheirRows) {
    const ContainingCase& c = GetParam();
    CliCase cliCase{c.name};
    for (const CaseFile& file : c.files) {
        cliCase.files.push_back({file.name, file.bytes});
    }
    cliCase.arguments.append(c.command == ContainingCommand::Containing ? u"containing"_s
                                                                        : u"not-containing"_s);
    if (c.removeDuplicates) {
        cliCase.arguments.append(u"--dedupe"_s);
    }
    if (c.showSource) {
        cliCase.arguments.append(u"--source"_s);
    }
    // Pairs each search setting with its option so the flags are always appended as -s, --word,
    // -P, in that order, and only when they are set.
    for (const auto& [on, flag] :
         {std::pair{c.search.matchCase, u"-s"_s}, std::pair{c.search.wholeWord, u"--word"_s},
          std::pair{c.search.regex, u"-P"_s}}) {
        if (on) {
            cliCase.arguments.append(flag);
        }
    }
    cliCase.arguments.append(c.searchText);
    cliCase.arguments.append(c.fileNames());
    // With --source each row is its source path, a tab and the line, and every row ends in a
    // newline.
    for (const QString& row : c.rowTexts(c.fileNames(), u"\t")) {
        cliCase.out += row.toUtf8() + '\n';
    }
    CheckCase(cliCase);
}

INSTANTIATE_TEST_SUITE_P(Shared, SharedContainingCases, ::testing::ValuesIn(ContainingCases()),
                         CaseName());

// What only the command line has: its refusals, its file problems, "--" and -0.
class Containing : public ::testing::TestWithParam<CliCase> {};

TEST_P(Containing, PrintsExactly) {
    CheckCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cli, Containing,
    ::testing::Values(
        // A line a regular expression cannot decide with bounded work is no result of either
        // command, and a problem that names it; the lines after it are searched.
        CliCase{"RegexTooMuchWorkIsAProblemNamingTheLine",
                {{u"h.txt"_s, "aaa\n" + QByteArray(40, 'a') + "b\r\naa\n"}},
                {u"containing"_s, u"-P"_s, u"^(a+)+$"_s, u"h.txt"_s},
                "aaa\naa\n",
                "tallowin-cli: containing: The regular expression needs too much work on line 2 "
                "of h.txt\n",
                1},
        CliCase{"RegexTooMuchWorkNotContaining",
                {{u"h.txt"_s, "x\n" + QByteArray(40, 'a') + "b\nb\n"}},
                {u"not-containing"_s, u"--regex"_s, u"^(a+)+$"_s, u"h.txt"_s},
                "x\nb\n",
                "tallowin-cli: not-containing: The regular expression needs too much work on "
                "line 2 of h.txt\n",
                1},
        CliCase{"TextAfterDoubleDash",
                {{u"m.txt"_s, "a -x b\nab\n"}},
                {u"containing"_s, u"--"_s, u"-x"_s, u"m.txt"_s},
                "a -x b\n"},
        CliCase{"NotContainingTakesBlankLines",
                {{u"e.txt"_s, ""}, {u"b.txt"_s, "x\n\ny\n"}},
                {u"not-containing"_s, u"-0"_s, u"x"_s, u"e.txt"_s, u"b.txt"_s},
                Bytes("\0\0y\0")},
        CliCase{"EmptyTextIsRefusedBeforeTheFileList",
                {},
                {u"containing"_s, u""_s, u"--save-text"_s, u"out.txt"_s},
                {},
                "tallowin-cli: containing: Fill out text to use to extract lines.\n",
                2,
                {},
                {u"out.txt"_s}},
        CliCase{"EmptyTextWithFiles",
                kFruit,
                {u"not-containing"_s, u""_s, u"f.csv"_s},
                {},
                "tallowin-cli: not-containing: Fill out text to use to extract lines.\n",
                2},
        CliCase{"NoFiles",
                {},
                {u"containing"_s, u"x"_s},
                {},
                "tallowin-cli: containing: No files added.\n",
                2},
        CliCase{"UnreadableFileNamed",
                kFruit,
                {u"containing"_s, u"pear"_s, u"gone.csv"_s, u"f.csv"_s},
                "Pear,4\n",
                "tallowin-cli: containing: File not found: gone.csv\n",
                1}),
    CaseName());

// five.txt uses CRLF and two.txt uses LF, and two.txt is too short for most of the numbers asked
// for.
const std::vector<FixtureFile> kNumbered = {
    {u"five.txt"_s, "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n"},
    {u"two.txt"_s, "uno\ndos\n"},
};

class Numbers : public ::testing::TestWithParam<CliCase> {};

TEST_P(Numbers, PrintsExactly) {
    CheckCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cli, Numbers,
    ::testing::Values(
        CliCase{"SameLinesFromEveryFile",
                kNumbered,
                {u"numbers"_s, u"1,3,4"_s, u"five.txt"_s, u"two.txt"_s},
                "one\nthree\nfour\nuno\n"},
        CliCase{"TypedOrder", kNumbered, {u"numbers"_s, u"3,1"_s, u"five.txt"_s}, "three\none\n"},
        CliCase{"Twice", kNumbered, {u"numbers"_s, u"2,2"_s, u"five.txt"_s}, "two\ntwo\n"},
        CliCase{"TwiceWithDedupe",
                kNumbered,
                {u"numbers"_s, u"2,2"_s, u"--dedupe"_s, u"five.txt"_s},
                "two\n"},
        CliCase{"BlanksAroundNumbers",
                kNumbered,
                {u"numbers"_s, u"1, 3 ,4"_s, u"five.txt"_s},
                "one\nthree\nfour\n"},
        CliCase{"ZeroAndNegativeSelectNothing",
                kNumbered,
                {u"numbers"_s, u"--"_s, u"0,-2"_s, u"five.txt"_s},
                ""},
        CliCase{"BeyondAShortFile",
                kNumbered,
                {u"numbers"_s, u"--source"_s, u"5"_s, u"two.txt"_s, u"five.txt"_s},
                "five.txt\tfive\n"},
        CliCase{"FractionsHalfToEven",
                kNumbered,
                {u"numbers"_s, u"2.5,3.5,2.7"_s, u"five.txt"_s},
                "two\nfour\nthree\n"},
        CliCase{
            "LargeNumbersAreLineNumbers", kNumbered, {u"numbers"_s, u"40000"_s, u"five.txt"_s}, ""},
        CliCase{"EmptyPieceNamedAndSkipped",
                kNumbered,
                {u"numbers"_s, u"1,,2"_s, u"five.txt"_s},
                "one\ntwo\n",
                "tallowin-cli: numbers: Piece 2 of the line number list is empty.\n"},
        CliCase{"PiecesLeftAsTextUseTheirLeadingNumber",
                kNumbered,
                {u"numbers"_s, u"1-3,5x"_s, u"five.txt"_s},
                "one\nfive\n",
                "tallowin-cli: numbers: Piece 1 of the line number list, \"1-3\", is not a "
                "number.\n"
                "tallowin-cli: numbers: Piece 2 of the line number list, \"5x\", is not a "
                "number.\n"},
        CliCase{"PieceProblemsComeBeforeFileProblems",
                kNumbered,
                {u"numbers"_s, u"x,2"_s, u"gone.txt"_s, u"two.txt"_s},
                "dos\n",
                "tallowin-cli: numbers: Piece 1 of the line number list, \"x\", is not a "
                "number.\n"
                "tallowin-cli: numbers: File not found: gone.txt\n",
                1},
        CliCase{"EmptyListRefused",
                kNumbered,
                {u"numbers"_s, u""_s, u"five.txt"_s},
                {},
                "tallowin-cli: numbers: Fill out text to use to extract lines.\n",
                2},
        CliCase{"NoFiles",
                {},
                {u"numbers"_s, u"1"_s},
                {},
                "tallowin-cli: numbers: No files added.\n",
                2}),
    CaseName());

// With --clipboard-format, rows end in CRLF and trailing blanks are trimmed; with --source the
// path column is padded to the widest path.
class ClipboardLayout : public ::testing::TestWithParam<CliCase> {};

TEST_P(ClipboardLayout, PrintsExactly) {
    CheckCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cli, ClipboardLayout,
                         ::testing::Values(CliCase{"OneColumnTrailingBlanksTrimmed",
                                                   {{u"r.txt"_s, "ab\nabcd\na b  \n"}},
                                                   {u"all"_s, u"--clipboard-format"_s, u"r.txt"_s},
                                                   "ab\r\nabcd\r\na b\r\n"},
                                           CliCase{"TwoColumnsPadded",
                                                   {{u"f1.csv"_s, "x\n"}, {u"long.csv"_s, "yy\n"}},
                                                   {u"all"_s, u"--clipboard-format"_s,
                                                    u"--source"_s, u"f1.csv"_s, u"long.csv"_s},
                                                   "f1.csv  \tx\r\nlong.csv\tyy\r\n"},
                                           CliCase{"NoResultsPrintNothing",
                                                   {{u"f.csv"_s, "x\n"}},
                                                   {u"containing"_s, u"--clipboard-format"_s,
                                                    u"nothing"_s, u"f.csv"_s},
                                                   ""}),
                         CaseName());

}  // namespace
}  // namespace tallowin::testing
