#include <gtest/gtest.h>

#include <csignal>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "cli/cliprocess.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

const std::vector<FixtureFile> kFiles = {
    {u"a.csv"_s, "apple a\nplum a\n"}, {u"sub/b.csv"_s, "apple b\n"}, {u"empty.csv"_s, ""}};

// Standard input as one input among the files, and lists read from it.
class StandardInput : public ::testing::TestWithParam<CliCase> {};

TEST_P(StandardInput, IsReadAsOneInput) {
    CheckCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cli, StandardInput,
    ::testing::Values(
        CliCase{.name = "DashAmongFilesInItsPlace",
                .files = kFiles,
                .arguments = {u"containing"_s, u"apple"_s, u"--source"_s, u"a.csv"_s, u"-"_s,
                              u"sub/b.csv"_s},
                .out = "a.csv\tapple a\n(standard input)\tApple s\nsub/b.csv\tapple b\n",
                .in = "Apple s\nplum s\n"},
        CliCase{.name = "Utf16DecodedByItsMark",
                .files = kFiles,
                .arguments = {u"all"_s, u"--source"_s, u"-"_s},
                .out = "(standard input)\tcaf\xc3\xa9\n(standard input)\t\xe6\x97\xa5\n",
                .in = Bytes("\xff\xfe"
                            "c\0a\0f\0\xe9\0\r\0\n\0\xe5\x65")},
        CliCase{.name = "Windows1252WhereNotUtf8",
                .files = kFiles,
                .arguments = {u"all"_s, u"-"_s},
                .out = "caf\xc3\xa9 \xe2\x82\xac\nd\xc3\xa9j\xc3\xa0\n",
                .in = "caf\xe9 \x80\r\nd\xc3\xa9j\xc3\xa0"},
        CliCase{.name = "EmptyIsOneEmptyLineAsAnEmptyFile",
                .files = kFiles,
                .arguments = {u"all"_s, u"--source"_s, u"empty.csv"_s, u"-"_s},
                .out = "empty.csv\t\n(standard input)\t\n"},
        CliCase{.name = "DedupeAcrossFilesAndStandardInput",
                .files = kFiles,
                .arguments = {u"all"_s, u"--dedupe"_s, u"-"_s, u"a.csv"_s},
                .out = "plum a\nx\napple a\n",
                .in = "plum a\nx\n"},
        CliCase{.name = "DashAfterDoubleDashStillStandardInput",
                .files = kFiles,
                .arguments = {u"all"_s, u"--"_s, u"-"_s},
                .out = "from stdin\n",
                .in = "from stdin\n"},
        // The command's own arguments come first: a TEXT "-" is a text.
        CliCase{.name = "TextDashIsNoInput",
                .files = With(kFiles, {{u"c.csv"_s, "c-d\n"}}),
                .arguments = {u"containing"_s, u"--"_s, u"-"_s, u"c.csv"_s},
                .out = "c-d\n",
                .in = "a-b\n"},
        CliCase{.name = "TextDashThenDashFile",
                .files = With(kFiles, {{u"c.csv"_s, "c-d\n"}}),
                .arguments = {u"containing"_s, u"--"_s, u"-"_s, u"-"_s, u"c.csv"_s},
                .out = "a-b\nc-d\n",
                .in = "a-b\n"},
        CliCase{.name = "FileNamedDashGivenAsDotSlash",
                .files = With(kFiles, {{u"-"_s, "the file\n"}}),
                .arguments = {u"all"_s, u"--source"_s, u"./-"_s},
                .out = "./-\tthe file\n",
                .in = "standard input\n"},
        CliCase{.name = "SavedTextNamesStandardInput",
                .files = kFiles,
                .arguments = {u"all"_s, u"--source"_s, u"-"_s, u"--save-text"_s, u"out.txt"_s},
                .written = {{u"out.txt"_s,
                             "Source Filename \tExtraction Results\t\r\n"
                             "(standard input)\tx                 \t\r\n"}},
                .in = "x\n"},
        CliCase{.name = "ListFromStandardInput",
                .files = kFiles,
                .arguments = {u"all"_s, u"--source"_s, u"--list"_s, u"-"_s},
                .out = "sub/b.csv\tapple b\na.csv\tapple a\na.csv\tplum a\n",
                .in = "sub/b.csv\r\n\r\na.csv\n"},
        CliCase{.name = "Utf16ListFromStandardInput",
                .files = kFiles,
                .arguments = {u"all"_s, u"--list=-"_s},
                .out = "apple b\n",
                .in = Bytes("\xff\xfes\0u\0b\0/\0b\0.\0c\0s\0v\0\n\0")},
        CliCase{.name = "ListFromStandardInputNamingAMissingFile",
                .files = kFiles,
                .arguments = {u"all"_s, u"--list"_s, u"-"_s},
                .out = "apple b\n",
                .err = "tallowin-cli: all: File not found: none.csv\n",
                .status = 1,
                .in = "none.csv\nsub/b.csv\n"},
        // The list names its lines by where they came from, and the NUL that keeps that
        // name apart from every path is never shown.
        CliCase{.name = "NulLineOfAListFromStandardInput",
                .files = kFiles,
                .arguments = {u"all"_s, u"--list"_s, u"-"_s},
                .out = "apple b\n",
                .err = "tallowin-cli: all: --list: Line 2 of (standard input) holds a NUL "
                       "character, so it names no file\n",
                .status = 1,
                .in = Bytes("sub/b.csv\na\0.csv\n")},
        CliCase{.name = "EmptyListFromStandardInput",
                .files = kFiles,
                .arguments = {u"all"_s, u"--list"_s, u"-"_s},
                .err = "tallowin-cli: all: No files added.\n",
                .status = 2},
        CliCase{.name = "NulListFromStandardInput",
                .files = kFiles,
                .arguments = {u"all"_s, u"--source"_s, u"--list0"_s, u"-"_s},
                .out = "sub/b.csv\tapple b\na.csv\tapple a\na.csv\tplum a\n",
                .in = Bytes("sub/b.csv\0a.csv\0")},
        CliCase{.name = "NulListFile",
                .files = With(kFiles, {{u"l0"_s, Bytes("\0sub/b.csv\0\0a.csv")}}),
                .arguments = {u"all"_s, u"--list0=l0"_s},
                .out = "apple b\napple a\nplum a\n"},
        // Names are taken whole: blanks and a line end at the end are part of the name (a message
        // shows a line end as a blank).
        CliCase{.name = "NulListNamesAreNotTrimmed",
                .files = With(kFiles, {{u"l0"_s, Bytes("a.csv \0sub/b.csv\n\0")}}),
                .arguments = {u"all"_s, u"--list0"_s, u"l0"_s},
                .err = "tallowin-cli: all: File not found: a.csv \n"
                       "tallowin-cli: all: File not found: sub/b.csv \n",
                .status = 1},
        CliCase{.name = "MissingNulList",
                .files = kFiles,
                .arguments = {u"all"_s, u"--list0"_s, u"none"_s, u"a.csv"_s},
                .out = "apple a\nplum a\n",
                .err = "tallowin-cli: all: --list0: File not found: none\n",
                .status = 1},
        CliCase{.name = "FolderAsNulList",
                .files = kFiles,
                .arguments = {u"all"_s, u"--list0"_s, u"sub"_s},
                .err = "tallowin-cli: all: --list0: Is a folder, not a file: sub\n"
                       "tallowin-cli: all: No files added.\n",
                .status = 2},
        // FILE arguments, then both kinds of lists in the order given, then folders.
        CliCase{.name = "ListsOfBothKindsInTheOrderGiven",
                .files = With(kFiles, {{u"l0"_s, Bytes("sub/b.csv\0")},
                                       {u"l1"_s, "a.csv\n"},
                                       {u"f/c.csv"_s, "c\n"}}),
                .arguments = {u"all"_s, u"--folder"_s, u"f"_s, u"--list0"_s, u"l0"_s, u"--list"_s,
                              u"l1"_s, u"--list0"_s, u"-"_s, u"-0"_s, u"empty.csv"_s},
                .out = Bytes("\0apple b\0apple a\0plum a\0apple b\0c\0"),
                .in = Bytes("sub/b.csv")}),
    CaseName());

// A list of NUL-separated names takes every name by its exact bytes: a line end inside a name,
// bytes that are not UTF-8, even beside a file of the same name spelled in UTF-8.
TEST(CliNulList, NamesKeepTheirExactBytes) {
    struct Way {
        const char* name;
        QStringList listArguments;
        bool fromStandardInput;
    };
    const Way ways[] = {{"file", {u"--list0"_s, u"names"_s}, false},
                        {"standard input", {u"--list0"_s, u"-"_s}, true}};
    const QByteArray names = Bytes("line\nend.csv\0caf\xe9.csv\0");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TempFolder folder;
        folder.writeNamed("line\nend.csv", "first\n");
        folder.writeNamed("caf\xe9.csv", "second\n");
        folder.write(u"caf\u00e9.csv"_s, "the UTF-8 spelling\n");
        folder.write(u"names"_s, names);
        CliLaunch launch{folder.path()};
        if (way.fromStandardInput) {
            launch.standardInput = names;
        }
        const CliOutcome outcome =
            RunTallowinCli(QStringList{u"all"_s, u"--source"_s} + way.listArguments, launch);
        EXPECT_EQ(outcome.out, QByteArray("line\nend.csv\tfirst\ncaf\xc3\xa9.csv\tsecond\n"));
        EXPECT_EQ(outcome.err, QByteArray());
        EXPECT_EQ(outcome.status, 0);
    }
}

// Runs tallowin-cli through the shell, whose redirection gives any standard input.
CliOutcome RunWithShell(const QString& folder, const QString& script,
                        const QStringList& arguments) {
    QProcess process;
    process.setProgram(u"/bin/sh"_s);
    process.setArguments(QStringList{u"-c"_s, script, QStringLiteral(TALLOWIN_CLI_PATH)} +
                         arguments);
    process.setWorkingDirectory(folder);
    process.start();
    process.closeWriteChannel();
    return FinishTallowinCli(process);
}

struct RedirectionCase {
    const char* name;
    QString redirection;
    QStringList arguments;
    QByteArray out;
    QByteArray err;
    int status;
};

class StandardInputKinds : public ::testing::TestWithParam<RedirectionCase> {};

// Whatever standard input is, it is read as it comes or named in the problem; the other
// inputs are read all the same.
TEST_P(StandardInputKinds, AreReadOrNamed) {
    const RedirectionCase& c = GetParam();
    TempFolder folder;
    folder.write(u"a.csv"_s, "a\n");
    folder.write(u"in.txt"_s, "from a file\n");
    folder.write(u"list.txt"_s, "a.csv\n");
    folder.write(u"sub/x"_s, "x");
    const CliOutcome outcome =
        RunWithShell(folder.path(), u"exec \"$0\" \"$@\" "_s + c.redirection, c.arguments);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, StandardInputKinds,
    ::testing::Values(
        RedirectionCase{"RegularFile",
                        u"< in.txt"_s,
                        {u"all"_s, u"--source"_s, u"-"_s, u"a.csv"_s},
                        "(standard input)\tfrom a file\na.csv\ta\n",
                        {},
                        0},
        RedirectionCase{
            "ListFromARegularFile", u"< list.txt"_s, {u"all"_s, u"--list"_s, u"-"_s}, "a\n", {}, 0},
        RedirectionCase{"Folder",
                        u"< sub"_s,
                        {u"all"_s, u"-"_s, u"a.csv"_s},
                        "a\n",
                        "tallowin-cli: all: Is a folder, not a file: (standard input)\n",
                        1},
        RedirectionCase{"FolderAsNulList",
                        u"< sub"_s,
                        {u"all"_s, u"--list0"_s, u"-"_s, u"a.csv"_s},
                        "a\n",
                        "tallowin-cli: all: --list0: Is a folder, not a file: (standard input)\n",
                        1},
        // The descriptors the program opens itself never stand in for a closed one.
        RedirectionCase{"Closed",
                        u"<&-"_s,
                        {u"all"_s, u"-"_s, u"a.csv"_s},
                        "a\n",
                        "tallowin-cli: all: Bad file descriptor: (standard input)\n",
                        1},
        RedirectionCase{"ClosedAsList",
                        u"<&-"_s,
                        {u"all"_s, u"--list"_s, u"-"_s, u"a.csv"_s},
                        "a\n",
                        "tallowin-cli: all: --list: Bad file descriptor: (standard input)\n",
                        1},
        RedirectionCase{"ClosedStandardOutput",
                        u">&-"_s,
                        {u"all"_s, u"a.csv"_s},
                        {},
                        "tallowin-cli: standard output: Bad file descriptor\n",
                        1}),
    CaseName());

// Between two pipes the program is a filter: it reads standard input as it comes and writes
// results before the input ends.
TEST(CliPipeline, ResultsStreamBeforeStandardInputEnds) {
    TempFolder folder;
    QProcess process;
    process.setProgram(QStringLiteral(TALLOWIN_CLI_PATH));
    process.setArguments({u"containing"_s, u"APPLE"_s, u"-"_s});
    process.setWorkingDirectory(folder.path());
    process.start();
    ASSERT_TRUE(process.waitForStarted());
    // Several blocks of input and more than one write of output.
    const QByteArray matching = QByteArray("an apple a day\nno pear\n").repeated(200000);
    process.write(matching);
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (out.isEmpty() && timer.elapsed() < 60000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        out += process.readAllStandardOutput();
    }
    EXPECT_FALSE(out.isEmpty()) << "no result before the input ended";
    EXPECT_EQ(process.state(), QProcess::Running);
    process.write("the last apple");
    process.closeWriteChannel();
    const CliOutcome outcome = FinishTallowinCli(process);
    out += outcome.out;
    EXPECT_EQ(out, QByteArray("an apple a day\n").repeated(200000) + "the last apple\n");
    EXPECT_EQ(outcome.err, QByteArray());
    EXPECT_EQ(outcome.status, 0);
}

// A slow writer: each line's result comes as soon as the line does, not when a block fills or
// the input ends; and a stop signal ends the run while the input is silent, for `-` and for
// `--list -` alike.
TEST(CliPipeline, ALineFromASlowWriterIsAnsweredAndAStopEndsTheWait) {
    const QStringList arguments[] = {{u"containing"_s, u"APPLE"_s, u"-"_s},
                                     {u"all"_s, u"--list"_s, u"-"_s}};
    for (const QStringList& args : arguments) {
        TempFolder folder;
        QProcess process;
        process.setProgram(QStringLiteral(TALLOWIN_CLI_PATH));
        process.setArguments(args);
        process.setWorkingDirectory(folder.path());
        process.start();
        ASSERT_TRUE(process.waitForStarted());
        if (args[0] == u"containing"_s) {
            process.write("one apple\n");
            QByteArray out;
            QElapsedTimer timer;
            timer.start();
            while (!out.contains('\n') && timer.elapsed() < 60000) {
                process.waitForReadyRead(1000);
                out += process.readAllStandardOutput();
            }
            EXPECT_EQ(out, QByteArray("one apple\n"));
        } else {
            // Nothing shows when the list is being waited for; the program has long been up
            // (and its stop handling with it) after a second.
            QThread::msleep(1000);
        }
        ASSERT_EQ(process.state(), QProcess::Running);
        process.terminate();
        // Standard input stays open: only the signal can end the run.
        EXPECT_TRUE(process.waitForFinished(60000)) << args.join(u' ').toStdString();
        EXPECT_EQ(process.exitCode(), 128 + SIGTERM) << args.join(u' ').toStdString();
        process.kill();
        process.waitForFinished();
    }
}

// A reader that goes away ends the run as it does with a file as input, even while standard
// input never ends.
TEST(CliPipeline, AReaderThatGoesAwayEndsTheRunAsWithAFile) {
    TempFolder folder;
    folder.write(u"big.csv"_s, QByteArray("apple pie\n").repeated(1 << 20));
    const QString status = u"; echo \"status $?\" >&2; } | head -n 1"_s;
    const CliOutcome fromFile =
        RunWithShell(folder.path(), u"{ \"$0\" containing apple big.csv"_s + status, {});
    const CliOutcome fromPipe = RunWithShell(
        folder.path(), u"yes 'apple pie' | { \"$0\" containing apple -"_s + status, {});
    EXPECT_EQ(fromFile.out, QByteArray("apple pie\n"));
    EXPECT_EQ(fromPipe.out, QByteArray("apple pie\n"));
    EXPECT_TRUE(fromFile.err == "status 141\n" || fromFile.err == "status 0\n")
        << fromFile.err.toStdString();
    EXPECT_EQ(fromPipe.err, fromFile.err);
}

}  // namespace
}  // namespace tallowin::testing
