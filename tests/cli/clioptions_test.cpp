// The command-line parser, called in-process: what each command line turns into, field by
// field, which the program's output can show only in part.

#include "cli/clioptions.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "support/qtprinters.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using Action = ParsedCommandLine::Action;

// One parse: the arguments, the expected action, and either a check run on the options for Run or
// the exact error text for UsageError; check and error default to empty.
struct ParseCase {
    const char* name;
    QStringList arguments;
    Action action;
    // Checks the options of a run; unused for the other actions.
    std::function<void(const CliOptions&)> check = {};
    QString error = {};
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, GivesTheOptionsOrTheError) {
    const ParseCase& c = GetParam();
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    // The actions are compared as ints so a mismatch prints numbers, and the parse error is
    // printed too, which tells why a run became a UsageError.
    ASSERT_EQ(int(parsed.action), int(c.action)) << parsed.error.toStdString();
    // A successful parse must leave the error empty, matching the case's default error.
    EXPECT_EQ(parsed.error, c.error);
    // Help, Version and error cases have no check, so their options are not looked at.
    if (c.check) {
        c.check(parsed.options);
    }
}

// Paths of the lists whose NUL separation equals nulSeparated, in command-line order, so --list
// and --list0 entries can be compared apart.
std::vector<QString> ListPaths(const CliOptions& o, bool nulSeparated) {
    std::vector<QString> paths;
    for (const FileListSource& list : o.lists) {
        if (list.nulSeparated == nulSeparated) {
            paths.push_back(list.path);
        }
    }
    return paths;
}

// Each case is named by its name field, e.g. Cli/Parse.GivesTheOptionsOrTheError/NoCommand. Among
// the error cases, -h is honored with no command, and --version ends the parse before an unknown
// option is reached. An unknown letter in a cluster is named on its own, and the standard-input
// clash names its two readers in command-line order.
INSTANTIATE_TEST_SUITE_P(
    Cli, Parse,
    ::testing::Values(
        ParseCase{"CommandTextAndFiles",
                  {u"containing"_s, u"apple"_s, u"a.csv"_s, u"b.csv"_s},
                  Action::Run,
                  [](const CliOptions& o) {
                      // The first word that is not an option names the command; containing takes
                      // one text, and the rest are files.
                      EXPECT_EQ(o.command, Command::Containing);
                      EXPECT_EQ(o.commandName, u"containing"_s);
                      EXPECT_EQ(o.commandArguments, QStringList{u"apple"_s});
                      EXPECT_EQ(o.files, (QStringList{u"a.csv"_s, u"b.csv"_s}));
                      // The defaults with no options: no dedupe, no source, extension csv, results
                      // printed.
                      EXPECT_FALSE(o.dedupe);
                      EXPECT_FALSE(o.source);
                      EXPECT_EQ(o.extension, u"csv"_s);
                      EXPECT_TRUE(o.printsResults());
                  }},
        ParseCase{"OptionsAnywhereAndInEitherForm",
                  {u"--dedupe"_s, u"between"_s, u"<b>"_s, u"--save-text=out.txt"_s, u"</b>"_s,
                   u"-0q"_s, u"--source"_s, u"page.html"_s, u"--ext"_s, u"txt"_s},
                  Action::Run,
                  [](const CliOptions& o) {
                      // Options may come before the command and between its arguments: between
                      // still takes <b> and </b> across --save-text=out.txt.
                      EXPECT_EQ(o.command, Command::Between);
                      EXPECT_EQ(o.commandArguments, (QStringList{u"<b>"_s, u"</b>"_s}));
                      EXPECT_EQ(o.files, QStringList{u"page.html"_s});
                      EXPECT_TRUE(o.dedupe);
                      EXPECT_TRUE(o.source);
                      // -0q is a cluster of the two short flags -0 and -q.
                      EXPECT_TRUE(o.nullTerminated);
                      EXPECT_TRUE(o.quiet);
                      // --save-text=out.txt gives the value after '=', and --ext txt gives it in
                      // the next argument; both forms fill their fields alike.
                      EXPECT_EQ(o.saveText, u"out.txt"_s);
                      EXPECT_EQ(o.extension, u"txt"_s);
                      EXPECT_FALSE(o.printsResults()) << "a saved file replaces standard output";
                  }},
        ParseCase{
            "ListsKeepTheirOrderAndKind",
            {u"all"_s, u"--list"_s, u"one.txt"_s, u"--list0"_s, u"-"_s, u"--list"_s, u"two.txt"_s,
             u"--folder"_s, u"logs"_s, u"--folder"_s, u"more"_s},
            Action::Run,
            [](const CliOptions& o) {
                // --list and --list0 share one vector in command-line order, each entry marked by
                // its kind; --folder fills folders, and none of these adds a file.
                ASSERT_EQ(o.lists.size(), 3u);
                EXPECT_EQ(ListPaths(o, false), (std::vector<QString>{u"one.txt"_s, u"two.txt"_s}));
                EXPECT_EQ(ListPaths(o, true), std::vector<QString>{u"-"_s});
                // The --list0 entry sits between the two --list ones, as it does on the command
                // line.
                EXPECT_EQ(o.lists[1].path, u"-"_s);
                EXPECT_EQ(o.folders, (QStringList{u"logs"_s, u"more"_s}));
                EXPECT_TRUE(o.files.isEmpty());
            }},
        ParseCase{"TextSetItemsInOrder",
                  {u"textset"_s, u"--item"_s, u"apple"_s, u"--items-file"_s, u"fruit.txt"_s,
                   u"--item="_s, u"data.csv"_s},
                  Action::Run,
                  [](const CliOptions& o) {
                      // --item and --items-file share one ordered list, each entry marked fromFile
                      // or not.
                      ASSERT_EQ(o.itemSources.size(), 3u);
                      EXPECT_FALSE(o.itemSources[0].fromFile);
                      EXPECT_EQ(o.itemSources[0].value, u"apple"_s);
                      EXPECT_TRUE(o.itemSources[1].fromFile);
                      EXPECT_EQ(o.itemSources[1].value, u"fruit.txt"_s);
                      // Unlike --ext=, which is refused, --item= is accepted with an empty value.
                      EXPECT_EQ(o.itemSources[2].value, QString()) << "an empty item is an item";
                      // textset takes no positional text here, so data.csv is a file.
                      EXPECT_EQ(o.files, QStringList{u"data.csv"_s});
                  }},
        ParseCase{"DoubleDashEndsTheOptions",
                  {u"containing"_s, u"--"_s, u"-x"_s, u"--source"_s},
                  Action::Run,
                  [](const CliOptions& o) {
                      // After --, arguments that look like options are plain words: -x becomes the
                      // text and --source a file name.
                      EXPECT_EQ(o.commandArguments, QStringList{u"-x"_s});
                      EXPECT_EQ(o.files, QStringList{u"--source"_s});
                      EXPECT_FALSE(o.source);
                  }},
        ParseCase{"ClipboardLayoutStillPrints",
                  {u"all"_s, u"--clipboard-format"_s, u"--save-xlsx"_s, u"r.xlsx"_s, u"a"_s},
                  Action::Run,
                  [](const CliOptions& o) {
                      // Unlike --save-text in the case above, --save-xlsx with --clipboard-format
                      // leaves printsResults true.
                      EXPECT_TRUE(o.clipboardFormat);
                      EXPECT_EQ(o.saveXlsx, u"r.xlsx"_s);
                      EXPECT_TRUE(o.printsResults());
                  }},
        ParseCase{"HelpWinsOverAMissingCommand", {u"-h"_s}, Action::Help},
        ParseCase{"VersionStopsTheParse", {u"--version"_s, u"--no-such-option"_s}, Action::Version},
        ParseCase{"NoCommand", {}, Action::UsageError, {}, u"missing command"_s},
        ParseCase{"UnknownCommand",
                  {u"grep"_s, u"x"_s},
                  Action::UsageError,
                  {},
                  u"unknown command 'grep'"_s},
        ParseCase{"MissingMarkers",
                  {u"between"_s},
                  Action::UsageError,
                  {},
                  u"missing X and Y for 'between'"_s},
        ParseCase{"UnknownShortOptionInACluster",
                  {u"all"_s, u"-0z"_s},
                  Action::UsageError,
                  {},
                  u"unknown option '-z'"_s},
        ParseCase{"FlagWithAValue",
                  {u"all"_s, u"--dedupe=yes"_s},
                  Action::UsageError,
                  {},
                  u"option '--dedupe' takes no argument"_s},
        ParseCase{"ValueMissingAtTheEnd",
                  {u"all"_s, u"--list"_s},
                  Action::UsageError,
                  {},
                  u"option '--list' needs an argument"_s},
        ParseCase{"EmptyValue",
                  {u"all"_s, u"--ext="_s},
                  Action::UsageError,
                  {},
                  u"option '--ext' needs a non-empty argument"_s},
        ParseCase{"ItemsOnlyForTextSets",
                  {u"all"_s, u"--items-file"_s, u"f.txt"_s},
                  Action::UsageError,
                  {},
                  u"option '--items-file' is only for 'textset'"_s},
        ParseCase{"NulAndClipboardLayout",
                  {u"all"_s, u"-0"_s, u"--clipboard-format"_s},
                  Action::UsageError,
                  {},
                  u"options '-0' and '--clipboard-format' cannot be combined"_s},
        ParseCase{"StandardInputTwiceInCommandLineOrder",
                  {u"all"_s, u"--list0"_s, u"-"_s, u"-"_s},
                  Action::UsageError,
                  {},
                  u"standard input can be read only once, but '--list0 -' and FILE '-' both "
                  u"read it"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// "run JOB" takes the output options only; --write-job refuses what a job cannot keep.
INSTANTIATE_TEST_SUITE_P(
    Jobs, Parse,
    ::testing::Values(
        ParseCase{"RunWithOutputOptions",
                  {u"run"_s, u"weekly.tallowin"_s, u"--save-text=t.txt"_s, u"-0q"_s,
                   u"--problems-file"_s, u"p.txt"_s},
                  Action::Run,
                  [](const CliOptions& o) {
                      // run takes the job path as its one argument and still accepts the output
                      // options --save-text, -0q and --problems-file; nothing goes into files or
                      // writeJob.
                      EXPECT_EQ(o.runJob, u"weekly.tallowin"_s);
                      EXPECT_EQ(o.saveText, u"t.txt"_s);
                      EXPECT_TRUE(o.nullTerminated);
                      EXPECT_TRUE(o.quiet);
                      EXPECT_EQ(o.problemsFile, u"p.txt"_s);
                      EXPECT_TRUE(o.files.isEmpty());
                      EXPECT_TRUE(o.writeJob.isEmpty());
                  }},
        ParseCase{"RunWithoutJob", {u"run"_s}, Action::UsageError, {}, u"missing JOB for 'run'"_s},
        ParseCase{"RunWithAFile",
                  {u"run"_s, u"j.tallowin"_s, u"a.csv"_s},
                  Action::UsageError,
                  {},
                  u"'run' takes one JOB, but 'a.csv' follows it"_s},
        ParseCase{
            "RunWithAnInputOption",
            {u"run"_s, u"j.tallowin"_s, u"--save-xlsx"_s, u"r.xlsx"_s, u"--folder"_s, u"logs"_s},
            Action::UsageError,
            {},
            u"option '--folder' cannot be given with 'run': the job holds its inputs, "
            u"texts and options"_s},
        ParseCase{"RunWithAnOption",
                  {u"--dedupe"_s, u"run"_s, u"j.tallowin"_s},
                  Action::UsageError,
                  {},
                  u"option '--dedupe' cannot be given with 'run': the job holds its inputs, "
                  u"texts and options"_s},
        ParseCase{"RunWritingAJob",
                  {u"run"_s, u"j.tallowin"_s, u"--write-job"_s, u"k.tallowin"_s},
                  Action::UsageError,
                  {},
                  u"option '--write-job' cannot be given with 'run': the job holds its "
                  u"inputs, texts and options"_s},
        ParseCase{"WriteJob",
                  {u"textset"_s, u"--item"_s, u"a"_s, u"--write-job"_s, u"j.tallowin"_s,
                   u"--save-xlsx"_s, u"r.xlsx"_s, u"x.csv"_s},
                  Action::Run,
                  [](const CliOptions& o) {
                      // --write-job on a normal run leaves the other options as parsed. The cases
                      // around it refuse --list -, --clipboard-format and more than one save
                      // option. Under run they refuse --write-job, and any input option whether it
                      // comes before or after an output option, and --dedupe given before run.
                      EXPECT_EQ(o.writeJob, u"j.tallowin"_s);
                      EXPECT_EQ(o.command, Command::TextSet);
                      EXPECT_EQ(o.saveXlsx, u"r.xlsx"_s);
                      EXPECT_EQ(o.files, QStringList{u"x.csv"_s});
                  }},
        ParseCase{"WriteJobWithStandardInput",
                  {u"all"_s, u"--write-job"_s, u"j.tallowin"_s, u"--list"_s, u"-"_s},
                  Action::UsageError,
                  {},
                  u"standard input cannot be kept in a job, but '--list -' reads it"_s},
        ParseCase{"WriteJobWithClipboardLayout",
                  {u"all"_s, u"--clipboard-format"_s, u"--write-job"_s, u"j.tallowin"_s},
                  Action::UsageError,
                  {},
                  u"option '--clipboard-format' is not kept in a job; give it to 'run' "
                  u"instead"_s},
        ParseCase{
            "WriteJobWithTwoOutputs",
            {u"all"_s, u"--write-job"_s, u"j.tallowin"_s, u"--save-text"_s, u"t"_s,
             u"--save-xlsx"_s, u"x"_s},
            Action::UsageError,
            {},
            u"a job keeps one output: give one of '--save-text', '--save-xlsx' and '--save-csv'"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// Files come first, then lists, then folders, whatever their places on the command line; a.csv and
// b.csv keep their order although options lie between them.
TEST(InputsInGatherOrder, FilesThenListsThenFoldersWithTheLastExtension) {
    const ParsedCommandLine parsed =
        ParseCommandLine({u"all"_s, u"--folder"_s, u"logs"_s, u"--list0"_s, u"n0"_s, u"a.csv"_s,
                          u"--list"_s, u"l.txt"_s, u"--ext"_s, u"txt"_s, u"b.csv"_s});
    ASSERT_EQ(int(parsed.action), int(Action::Run)) << parsed.error.toStdString();
    // Only the folder carries an extension, and it is txt although --ext comes after --folder
    // logs, so the last --ext counts, not the one at the folder's position; files and lists get an
    // empty one.
    const std::vector<RunInput> expected = {{RunInput::Kind::File, u"a.csv"_s, {}},
                                            {RunInput::Kind::File, u"b.csv"_s, {}},
                                            {RunInput::Kind::List0, u"n0"_s, {}},
                                            {RunInput::Kind::List, u"l.txt"_s, {}},
                                            {RunInput::Kind::Folder, u"logs"_s, u"txt"_s}};
    // EXPECT_TRUE with == reports only false on failure, not which element differs.
    EXPECT_TRUE(InputsInGatherOrder(parsed.options) == expected);
}

}  // namespace
}  // namespace tallowin
