/*
 * Checks how the command-line program answers a command line it refuses, a request for help and a
 * request for its version, each by running the program. UsageErrors takes each table row's name,
 * command line and expected error text, then sets the same files, status and unwritten file for
 * every row before CheckCase runs it. HelpRequests runs the program in an empty folder and checks
 * the help piece by piece rather than as one text. The last test ties the printed help to the
 * README, so a change to either must be made to both.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "cli/cliprocess.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// Builds the exact standard error text of a usage error: the program prefix, the message, then the
// hint line, each ending in a newline; UsageError("missing command") gives "tallowin-cli: missing
// command\nTry 'tallowin-cli --help' for more information.\n".
QByteArray UsageError(const char* message) {
    return QByteArray("tallowin-cli: ") + message +
           "\nTry 'tallowin-cli --help' for more information.\n";
}

// A usage error reads nothing and writes nothing, whatever else the line asks for.
const std::vector<FixtureFile> kInput = {{u"a.csv"_s, "x\n"}};

// One test runs every row of the usage error tables below, including the standard input rows.
class UsageErrors : public ::testing::TestWithParam<CliCase> {};

TEST_P(UsageErrors, ExitTwoWithTheHelpHintAndNothingWritten) {
    // A copy, since GetParam gives a const reference and the fields below are overwritten for each
    // row.
    CliCase cliCase = GetParam();
    // a.csv exists for every row, so a row naming it is still refused for its command line and not
    // for a missing file.
    cliCase.files = kInput;
    // Every usage error, whatever its kind, ends the run with status 2.
    cliCase.status = 2;
    // Some rows name out.txt as a text output or as the problems file; it must still not exist
    // after the refusal.
    cliCase.notWritten = {u"out.txt"_s};
    CheckCase(cliCase);
}

// The order of the arguments decides which error is named: in "-0qx" the known letters pass and
// only 'x' is reported, and "--frob=1" is reported without its value. The regex row shows the
// compiler's message and offset passed on after the command's name. The last row shows that an
// output option given before an error creates no file.
INSTANTIATE_TEST_SUITE_P(
    Cli, UsageErrors,
    ::testing::Values(
        CliCase{"NoArguments", {}, {}, {}, UsageError("missing command")},
        CliCase{"OnlyOptions", {}, {u"--dedupe"_s, u"-q"_s}, {}, UsageError("missing command")},
        CliCase{"UnknownCommand",
                {},
                {u"everything"_s, u"a.csv"_s},
                {},
                UsageError("unknown command 'everything'")},
        CliCase{"CommandNamesAreExact",
                {},
                {u"All"_s, u"a.csv"_s},
                {},
                UsageError("unknown command 'All'")},
        CliCase{"UnknownLongOption",
                {},
                {u"all"_s, u"--frob"_s, u"a.csv"_s},
                {},
                UsageError("unknown option '--frob'")},
        CliCase{"UnknownLongOptionWithValue",
                {},
                {u"all"_s, u"--frob=1"_s},
                {},
                UsageError("unknown option '--frob'")},
        CliCase{"UnknownShortOption",
                {},
                {u"all"_s, u"-x"_s, u"a.csv"_s},
                {},
                UsageError("unknown option '-x'")},
        CliCase{"UnknownShortOptionInAGroup",
                {},
                {u"all"_s, u"-0qx"_s, u"a.csv"_s},
                {},
                UsageError("unknown option '-x'")},
        CliCase{"OptionWithoutItsArgument",
                {},
                {u"all"_s, u"a.csv"_s, u"--list"_s},
                {},
                UsageError("option '--list' needs an argument")},
        CliCase{"EmptyFileName",
                {},
                {u"all"_s, u"a.csv"_s, u"--save-text="_s},
                {},
                UsageError("option '--save-text' needs a non-empty argument")},
        CliCase{"EmptyProblemsFileName",
                {},
                {u"all"_s, u"a.csv"_s, u"--problems-file="_s},
                {},
                UsageError("option '--problems-file' needs a non-empty argument")},
        CliCase{"NoProblemsFileAfterAUsageError",
                {},
                {u"all"_s, u"--problems-file"_s, u"out.txt"_s, u"--frob"_s},
                {},
                UsageError("unknown option '--frob'")},
        CliCase{"EmptyExtension",
                {},
                {u"all"_s, u"--ext"_s, u""_s, u"--folder"_s, u"."_s},
                {},
                UsageError("option '--ext' needs a non-empty argument")},
        CliCase{"EmptyFolder",
                {},
                {u"all"_s, u"--folder"_s, u""_s},
                {},
                UsageError("option '--folder' needs a non-empty argument")},
        CliCase{"FlagWithAValue",
                {},
                {u"all"_s, u"--dedupe=yes"_s, u"a.csv"_s},
                {},
                UsageError("option '--dedupe' takes no argument")},
        CliCase{"ContainingWithoutText",
                {},
                {u"containing"_s},
                {},
                UsageError("missing TEXT for 'containing'")},
        CliCase{"NotContainingWithoutText",
                {},
                {u"not-containing"_s, u"-q"_s},
                {},
                UsageError("missing TEXT for 'not-containing'")},
        CliCase{
            "NumbersWithoutList", {}, {u"numbers"_s}, {}, UsageError("missing LIST for 'numbers'")},
        CliCase{"BetweenWithoutMarkers",
                {},
                {u"between"_s},
                {},
                UsageError("missing X and Y for 'between'")},
        CliCase{"BetweenWithOneMarker",
                {},
                {u"between"_s, u"<"_s},
                {},
                UsageError("missing Y for 'between'")},
        CliCase{"ItemForAnotherCommand",
                {},
                {u"all"_s, u"--item"_s, u"x"_s, u"a.csv"_s},
                {},
                UsageError("option '--item' is only for 'textset'")},
        CliCase{"RegexThatDoesNotCompile",
                {},
                {u"containing"_s, u"--regex"_s, u"(a|b"_s, u"a.csv"_s},
                {},
                UsageError("containing: --regex: missing closing parenthesis at offset 4")},
        CliCase{"RegexForAnotherCommand",
                {},
                {u"numbers"_s, u"-P"_s, u"1"_s, u"a.csv"_s},
                {},
                UsageError("option '--regex' is only for 'containing' and 'not-containing'")},
        CliCase{
            "WordForMarkers",
            {},
            {u"between"_s, u"-w"_s, u"<"_s, u">"_s, u"a.csv"_s},
            {},
            UsageError("option '--word' is only for 'containing', 'not-containing' and 'textset'")},
        CliCase{"MatchCaseForAll",
                {},
                {u"all"_s, u"--match-case"_s, u"a.csv"_s},
                {},
                UsageError("option '--match-case' is only for 'containing', 'not-containing', "
                           "'between' and 'textset'")},
        CliCase{"ItemsFileForAnotherCommand",
                {},
                {u"containing"_s, u"x"_s, u"--items-file=i.txt"_s, u"a.csv"_s},
                {},
                UsageError("option '--items-file' is only for 'textset'")},
        CliCase{"NulWithClipboardLayout",
                {},
                {u"all"_s, u"-0"_s, u"--clipboard-format"_s, u"a.csv"_s},
                {},
                UsageError("options '-0' and '--clipboard-format' cannot be combined")},
        CliCase{"NulListWithoutItsArgument",
                {},
                {u"all"_s, u"a.csv"_s, u"--list0"_s},
                {},
                UsageError("option '--list0' needs an argument")},
        CliCase{"EmptyNulListName",
                {},
                {u"all"_s, u"--list0="_s, u"a.csv"_s},
                {},
                UsageError("option '--list0' needs a non-empty argument")},
        CliCase{"UsageErrorAfterAnOutputOption",
                {},
                {u"all"_s, u"a.csv"_s, u"--save-text"_s, u"out.txt"_s, u"--bogus"_s},
                {},
                UsageError("unknown option '--bogus'")}),
    CaseName());

// Standard input can be read once: every second use, whatever its kind or place, is refused
// before anything is read, naming the first two uses in the order given.
INSTANTIATE_TEST_SUITE_P(
    StandardInputTwice, UsageErrors,
    ::testing::Values(
        CliCase{"TwoDashFiles",
                {},
                {u"all"_s, u"-"_s, u"a.csv"_s, u"-"_s},
                {},
                UsageError("standard input can be read only once, but FILE '-' is given twice")},
        CliCase{"DashFileAndList",
                {},
                {u"all"_s, u"-"_s, u"--list"_s, u"-"_s},
                {},
                UsageError("standard input can be read only once, but FILE '-' and '--list -' "
                           "both read it")},
        CliCase{"NulListBeforeADashFile",
                {},
                {u"all"_s, u"--list0"_s, u"-"_s, u"a.csv"_s, u"-"_s},
                {},
                UsageError("standard input can be read only once, but '--list0 -' and FILE '-' "
                           "both read it")},
        CliCase{"DashFileAfterDoubleDash",
                {},
                {u"all"_s, u"--list0=-"_s, u"--"_s, u"-"_s},
                {},
                UsageError("standard input can be read only once, but '--list0 -' and FILE '-' "
                           "both read it")},
        CliCase{"ListAndNulList",
                {},
                {u"all"_s, u"--list=-"_s, u"--list0"_s, u"-"_s, u"a.csv"_s},
                {},
                UsageError("standard input can be read only once, but '--list -' and "
                           "'--list0 -' both read it")},
        CliCase{"TwoLists",
                {},
                {u"all"_s, u"--list"_s, u"-"_s, u"--list"_s, u"-"_s},
                {},
                UsageError("standard input can be read only once, but '--list -' is given twice")},
        CliCase{"ThreeUsesNameTheFirstTwo",
                {},
                {u"containing"_s, u"x"_s, u"-"_s, u"--list0"_s, u"-"_s, u"--list"_s, u"-"_s},
                {},
                UsageError("standard input can be read only once, but FILE '-' and '--list0 -' "
                           "both read it")},
        CliCase{"WithAnOutputFile",
                {},
                {u"all"_s, u"--save-text"_s, u"out.txt"_s, u"-"_s, u"-"_s},
                {},
                UsageError("standard input can be read only once, but FILE '-' is given twice")}),
    CaseName());

// Only the command line is given: the help is checked by its parts, not against one expected text.
struct HelpCase {
    const char* name;
    QStringList arguments;
};

// Runs every command line of the instantiation below and expects the whole help from each.
class HelpRequests : public ::testing::TestWithParam<HelpCase> {};

// The help names every command and option and shows one example per command.
TEST_P(HelpRequests, PrintTheWholeHelpAndExitZero) {
    // The folder starts empty, so the check at the end can tell whether the run created anything
    // in it.
    TempFolder folder;
    const CliOutcome outcome = RunTallowinCli(GetParam().arguments, {folder.path()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, QByteArray());
    const QString help = QString::fromUtf8(outcome.out);
    // The help must begin with exactly this usage line, newline included.
    EXPECT_TRUE(help.startsWith(u"Usage: tallowin-cli COMMAND [OPTIONS] [--] [FILE...]\n"_s));
    // Each command must start a line after two spaces and be followed by a space, so "numbers
    // LIST" must be listed with its argument name.
    for (const QString& command : {u"all"_s, u"containing TEXT"_s, u"not-containing TEXT"_s,
                                   u"numbers LIST"_s, u"between X Y"_s, u"textset"_s}) {
        EXPECT_TRUE(help.contains(u"\n  "_s + command + u' ')) << command.toStdString();
        // section(u' ', 0, 0) keeps the first word, so "between X Y" asks for a line starting "
        // tallowin-cli between ".
        const QString example = u"\n  tallowin-cli "_s + command.section(u' ', 0, 0) + u' ';
        EXPECT_TRUE(help.contains(example)) << example.toStdString();
    }
    for (const QString& option :
         {u"-"_s, u"--list F"_s, u"--list0 F"_s, u"--folder DIR"_s, u"--ext EXT"_s,
          u"--item TEXT"_s, u"--items-file F"_s, u"--dedupe"_s, u"--source"_s, u"--save-text F"_s,
          u"--save-xlsx F"_s, u"--problems-file F"_s, u"--clipboard-format"_s, u"-0, --null"_s,
          u"-q, --quiet"_s, u"-h, --help"_s, u"--version"_s}) {
        // The leading newline and two spaces and the trailing space make each match a whole entry:
        // "\n  - " cannot be met by a line starting "  --list", and "-0, --null" must be listed in
        // that form.
        EXPECT_TRUE(help.contains(u"\n  "_s + option + u' ')) << option.toStdString();
    }
    // The three exit statuses must each start a line, indented by two spaces and followed by two
    // more.
    for (const QString& status : {u"\n  0  "_s, u"\n  1  "_s, u"\n  2  "_s}) {
        EXPECT_TRUE(help.contains(status)) << status.toStdString();
    }
    // An empty listing means the help request wrote no file into the folder.
    EXPECT_FALSE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// Help wins wherever it stands: after a command and its TEXT, as the last letter of a short group,
// and even where "between" lacks X and Y, which would otherwise be the usage error "missing X and
// Y for 'between'".
INSTANTIATE_TEST_SUITE_P(
    Cli, HelpRequests,
    ::testing::Values(HelpCase{"Long", {u"--help"_s}}, HelpCase{"Short", {u"-h"_s}},
                      HelpCase{"AfterACommand", {u"containing"_s, u"x"_s, u"--help"_s}},
                      HelpCase{"InAGroup", {u"all"_s, u"-qh"_s}},
                      HelpCase{"BeforeAMissingArgument", {u"between"_s, u"--help"_s}}),
    CaseName());

// The version request, like the help, exits 0 and prints nothing to standard error.
TEST(CliVersion, PrintsTheProgramNameAndVersion) {
    TempFolder folder;
    const CliOutcome outcome = RunTallowinCli({u"--version"_s}, {folder.path()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, QByteArray());
    // \A and \z anchor the whole output: the name, one space, three dot-separated numbers and a
    // single newline, with nothing before or after.
    EXPECT_TRUE(QRegularExpression(u"\\Atallowin-cli \\d+\\.\\d+\\.\\d+\\n\\z"_s)
                    .match(QString::fromUtf8(outcome.out))
                    .hasMatch())
        << outcome.out.toStdString();
}

// The README's "Command line" section shows the help as the program prints it.
TEST(CliHelp, ReadmeShowsTheSameHelp) {
    // Takes the help text exactly as the program prints it, so the README must hold it byte for
    // byte.
    TempFolder folder;
    const CliOutcome outcome = RunTallowinCli({u"--help"_s}, {folder.path()});
    const QByteArray readme = ReadAll(QStringLiteral(TALLOWIN_SOURCE_DIR "/README.md"));
    // The search is limited to what follows the heading; ASSERT_GE stops the test when the heading
    // is not there at all.
    const qsizetype section = readme.indexOf("\n## Command line\n");
    ASSERT_GE(section, 0);
    // The fenced text block must contain the whole help and close right after its last newline;
    // indexOf returns -1 when that block is not found after section, which fails the comparison.
    EXPECT_TRUE(readme.indexOf("\n```text\n" + outcome.out + "```\n", section) > section)
        << "README.md's help differs from tallowin-cli --help";
}

}  // namespace
}  // namespace tallowin::testing
