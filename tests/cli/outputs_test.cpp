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
