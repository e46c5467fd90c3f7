#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>

#include "cli/cliprocess.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// A run whose every write reaches its stream, and the same run with one stream on a full
// disk: the failed write turns a success into status 1 and keeps any other status.
struct FullDiskCase {
    const char* name;
    QStringList arguments;
    bool errorToFullDisk;  // standard error, rather than standard output, goes to /dev/full
    int status;            // when every write succeeds
    int statusOnFullDisk;
};

class WriteToAFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(WriteToAFullDisk, IsStatusOne) {
    struct stat full {};
    if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) {
        GTEST_SKIP() << "no /dev/full on this machine";
    }
    const FullDiskCase& fullCase = GetParam();
    TempFolder folder;
    folder.write(u"a.csv"_s, "1\n2\n");
    // A line longer than a sheet's cell holds, so the workbook's save says so on stderr.
    folder.write(u"long.csv"_s, QByteArray(40000, 'x') + '\n');

    const CliOutcome written = RunTallowinCli(fullCase.arguments, CliLaunch{folder.path()});
    EXPECT_EQ(written.status, fullCase.status);
    EXPECT_FALSE((fullCase.errorToFullDisk ? written.err : written.out).isEmpty())
        << "the case writes nothing to the stream it puts on the full disk";

    CliLaunch launch{folder.path()};
    (fullCase.errorToFullDisk ? launch.standardErrorFile : launch.standardOutputFile) =
        u"/dev/full"_s;
    const CliOutcome failed = RunTallowinCli(fullCase.arguments, launch);
    EXPECT_EQ(failed.status, fullCase.statusOnFullDisk);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, WriteToAFullDisk,
    ::testing::Values(
        FullDiskCase{"Help", {u"--help"_s}, false, 0, 1},
        FullDiskCase{"Version", {u"--version"_s}, false, 0, 1},
        FullDiskCase{"Results", {u"all"_s, u"a.csv"_s}, false, 0, 1},
        FullDiskCase{
            "ClipboardLayout", {u"all"_s, u"--clipboard-format"_s, u"a.csv"_s}, false, 0, 1},
        // A LIST piece that does not convert is a note; the run is still a success.
        FullDiskCase{"NoteOfTheCommand", {u"numbers"_s, u"1,x"_s, u"a.csv"_s}, true, 0, 1},
        FullDiskCase{"NoteOfTheWorkbook",
                     {u"all"_s, u"long.csv"_s, u"--save-xlsx"_s, u"out.xlsx"_s},
                     true,
                     0,
                     1},
        FullDiskCase{"ProblemOfAnInput", {u"all"_s, u"gone.csv"_s, u"a.csv"_s}, true, 1, 1},
        FullDiskCase{"UsageError", {u"--no-such-option"_s}, true, 2, 2}),
    CaseName());

const QByteArray kInput = "apple,1\npear,2\n";
const QByteArray kOldOutput = "an older output, kept as it was\n";
const QByteArray kJob =
    "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"file\": \"in.csv\"}], "
    "\"output\": {\"format\": \"text\", \"path\": \"weekly.tallowin\"}}\n";

// Two outputs on one file, an output on one of the inputs, or on the job file being run, are
// refused before anything runs: nothing is read into a result and nothing is written.
class OutputsThatWouldReplaceEachOtherOrAnInput : public ::testing::TestWithParam<CliCase> {};

TEST_P(OutputsThatWouldReplaceEachOtherOrAnInput, AreRefused) {
    CheckCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cli, OutputsThatWouldReplaceEachOtherOrAnInput,
    ::testing::Values(
        CliCase{"SaveTextAndProblemsFile",
                {{u"in.csv"_s, kInput}},
                {u"all"_s, u"in.csv"_s, u"--save-text"_s, u"out.txt"_s, u"--problems-file"_s,
                 u"out.txt"_s},
                {},
                "tallowin-cli: all: --save-text and --problems-file name the same file: "
                "out.txt\n",
                2,
                {},
                {u"out.txt"_s}},
        CliCase{"SaveXlsxAndProblemsFileThroughAnotherSpelling",
                {{u"in.csv"_s, kInput}, {u"sub/keep"_s, ""}, {u"out.xlsx"_s, kOldOutput}},
                {u"all"_s, u"in.csv"_s, u"--save-xlsx"_s, u"out.xlsx"_s, u"--problems-file"_s,
                 u"sub/../out.xlsx"_s},
                {},
                "tallowin-cli: all: --save-xlsx and --problems-file name the same file: "
                "sub/../out.xlsx\n",
                2,
                {{u"out.xlsx"_s, kOldOutput}}},
        CliCase{"WriteJobAndItsOwnOutput",
                {{u"in.csv"_s, kInput}},
                {u"all"_s, u"in.csv"_s, u"--save-text"_s, u"w.tallowin"_s, u"--write-job"_s,
                 u"w.tallowin"_s},
                {},
                "tallowin-cli: all: --write-job and --save-text name the same file: "
                "w.tallowin\n",
                2,
                {},
                {u"w.tallowin"_s}},
        CliCase{"SaveTextOnTheInput",
                {{u"in.csv"_s, kInput}},
                {u"all"_s, u"in.csv"_s, u"--save-text"_s, u"in.csv"_s},
                {},
                "tallowin-cli: all: --save-text: in.csv is one of the input files; choose "
                "another name\n",
                2,
                {{u"in.csv"_s, kInput}}},
        CliCase{"ProblemsFileOnAFileOfAScannedFolder",
                {{u"data/a.csv"_s, kInput}},
                {u"all"_s, u"--folder"_s, u"data"_s, u"--problems-file"_s, u"./data/a.csv"_s},
                {},
                "tallowin-cli: all: --problems-file: ./data/a.csv is one of the input files; "
                "choose another name\n",
                2,
                {{u"data/a.csv"_s, kInput}}},
        CliCase{"SaveXlsxOnTheListFile",
                {{u"in.csv"_s, kInput}, {u"files.txt"_s, "in.csv\n"}},
                {u"all"_s, u"--list"_s, u"files.txt"_s, u"--save-xlsx"_s, u"files.txt"_s},
                {},
                "tallowin-cli: all: --save-xlsx: files.txt is one of the input files; choose "
                "another name\n",
                2,
                {{u"files.txt"_s, "in.csv\n"}}},
        CliCase{"WriteJobOnTheInput",
                {{u"in.csv"_s, kInput}},
                {u"all"_s, u"in.csv"_s, u"--write-job"_s, u"in.csv"_s},
                {},
                "tallowin-cli: all: --write-job: in.csv is one of the input files; choose "
                "another name\n",
                2,
                {{u"in.csv"_s, kInput}}},
        CliCase{"AJobWhoseOutputIsItself",
                {{u"in.csv"_s, kInput}, {u"weekly.tallowin"_s, kJob}},
                {u"run"_s, u"weekly.tallowin"_s},
                {},
                "tallowin-cli: all: the job's output: weekly.tallowin is the job file; choose "
                "another name\n",
                2,
                {{u"weekly.tallowin"_s, kJob}}},
        CliCase{"ProblemsFileOnTheJobFile",
                {{u"in.csv"_s, kInput}, {u"weekly.tallowin"_s, kJob}},
                {u"run"_s, u"weekly.tallowin"_s, u"--save-text"_s, u"out.txt"_s,
                 u"--problems-file"_s, u"weekly.tallowin"_s},
                {},
                "tallowin-cli: all: --problems-file: weekly.tallowin is the job file; choose "
                "another name\n",
                2,
                {{u"weekly.tallowin"_s, kJob}},
                {u"out.txt"_s}}),
    CaseName());

// A name that would clear the screen (ESC [ 2 J) and ring the bell (BEL) if written raw.
const QString kHostileName = u"a\x1b[2J\a.csv"_s;
const QByteArray kHostileShown = "a\\x1b[2J\\x07.csv";

// Messages show control characters escaped wherever standard error goes, and the problems
// file holds the same lines; results and their source names on standard output are data and
// stay as they are.
TEST(CliMessages, ShowControlCharactersEscapedAndResultsStayRaw) {
    TempFolder folder;
    folder.write(kHostileName, "1\n");
    const CliOutcome outcome =
        RunTallowinCli({u"all"_s, u"--source"_s, kHostileName, u"gone\x1b]0;title\a.csv"_s,
                        u"--problems-file"_s, u"problems.txt"_s},
                       CliLaunch{folder.path()});
    const QByteArray problem = "tallowin-cli: all: File not found: gone\\x1b]0;title\\x07.csv\n";
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, QFile::encodeName(kHostileName) + "\t1\n");
    EXPECT_EQ(outcome.err, problem);
    EXPECT_EQ(ReadAll(folder.filePath(u"problems.txt"_s)), problem);
}

// A usage error names the argument it could not take, escaped as well.
TEST(CliMessages, AUsageErrorShowsTheArgumentEscaped) {
    const CliOutcome outcome = RunTallowinCli({u"--\x1b[2J"_s}, CliLaunch{});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.err.contains("--\\x1b[2J")) << outcome.err.toStdString();
    EXPECT_FALSE(outcome.err.contains('\x1b'));
}

}  // namespace
}  // namespace tallowin::testing
