/*
 * Runs the command-line program's all command and checks its standard output, standard error and
 * exit status byte for byte. A parameterized table of CliCase values goes through CheckCase.
 * Separate tests run the program directly for cases the table cannot express: a FIFO among the
 * inputs, a very large input, a reader that closes its end early, a standard output that fails on
 * write, and that no settings folder is created.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "cli/cliprocess.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// Two small files: one with CR LF line ends, one with LF and no final line end.
const std::vector<FixtureFile> kTwoFiles = {{u"a.csv"_s, "x\r\ny\r\n"}, {u"b.csv"_s, "x\nz"}};

// Each parameter is one CliCase holding the input files, the arguments and the expected bytes.
class AllLines : public ::testing::TestWithParam<CliCase> {};

TEST_P(AllLines, PrintsExactly) {
    CheckCase(GetParam());
}

// Each case gives a name, its files, the arguments, the expected output and, where given, the
// expected error text and status. Lines come out with LF ends whatever the input used; a
// byte-order mark selects UTF-16 or UTF-8, and other bytes are read as Windows-1252. --dedupe
// keeps the first of equal lines and treats case as a difference; --source puts the path as typed
// and a tab before each line; -0 ends results with a zero byte. A missing file gives status 1
// while the other files are still read, and no files gives status 2.
INSTANTIATE_TEST_SUITE_P(
    Cli, AllLines,
    ::testing::Values(
        CliCase{"TwoFilesInOrder", kTwoFiles, {u"all"_s, u"a.csv"_s, u"b.csv"_s}, "x\ny\nx\nz\n"},
        CliCase{
            "FilesInTheOrderGiven", kTwoFiles, {u"all"_s, u"b.csv"_s, u"a.csv"_s}, "x\nz\nx\ny\n"},
        CliCase{"SameFileTwice", kTwoFiles, {u"all"_s, u"b.csv"_s, u"b.csv"_s}, "x\nz\nx\nz\n"},
        CliCase{
            "Dedupe", kTwoFiles, {u"all"_s, u"--dedupe"_s, u"a.csv"_s, u"b.csv"_s}, "x\ny\nz\n"},
        CliCase{"DedupeKeepsCase",
                {{u"c.csv"_s, "Abc\nabc\nAbc\n"}},
                {u"all"_s, u"--dedupe"_s, u"c.csv"_s},
                "Abc\nabc\n"},
        CliCase{"Source",
                kTwoFiles,
                {u"all"_s, u"--source"_s, u"a.csv"_s, u"b.csv"_s},
                "a.csv\tx\na.csv\ty\nb.csv\tx\nb.csv\tz\n"},
        CliCase{"SourceAndDedupeJudgeTheText",
                kTwoFiles,
                {u"all"_s, u"--source"_s, u"--dedupe"_s, u"a.csv"_s, u"b.csv"_s},
                "a.csv\tx\na.csv\ty\nb.csv\tz\n"},
        CliCase{"SourcePathAsGiven",
                {{u"sub/d\u00e9.csv"_s, "1\n"}},
                {u"all"_s, u"--source"_s, u"./sub//d\u00e9.csv"_s},
                "./sub//d\xc3\xa9.csv\t1\n"},
        CliCase{
            "Null", kTwoFiles, {u"all"_s, u"-0"_s, u"a.csv"_s, u"b.csv"_s}, Bytes("x\0y\0x\0z\0")},
        CliCase{"NullLongWithSource",
                kTwoFiles,
                {u"all"_s, u"--null"_s, u"--source"_s, u"b.csv"_s},
                Bytes("b.csv\tx\0b.csv\tz\0")},
        CliCase{
            "GroupedShortOptions", kTwoFiles, {u"all"_s, u"-q0"_s, u"b.csv"_s}, Bytes("x\0z\0")},
        CliCase{"OptionsBetweenFiles",
                kTwoFiles,
                {u"all"_s, u"a.csv"_s, u"--dedupe"_s, u"b.csv"_s, u"--quiet"_s},
                "x\ny\nz\n"},
        CliCase{"DoubleDashEndsOptions",
                {{u"-d.csv"_s, "q\n"}, {u"--dedupe"_s, "r\n"}},
                {u"all"_s, u"--"_s, u"-d.csv"_s, u"--dedupe"_s},
                "q\nr\n"},
        CliCase{"Utf16WithMark",
                {{u"u16.txt"_s, Bytes("\xff\xfeh\0\xe9\0\r\0\n\0\x34\x6c")}},
                {u"all"_s, u"u16.txt"_s},
                "h\xc3\xa9\n\xe6\xb0\xb4\n"},
        CliCase{"Utf8WithMark",
                {{u"bom.txt"_s, "\xef\xbb\xbfp\r\nq\r\n"}},
                {u"all"_s, u"bom.txt"_s},
                "p\nq\n"},
        CliCase{"Windows1252Bytes",
                {{u"old.txt"_s, "caf\xe9\r\n\x80 5\r\n"}},
                {u"all"_s, u"old.txt"_s},
                "caf\xc3\xa9\n\xe2\x82\xac 5\n"},
        CliCase{"EmptyFileAndBlankLines",
                {{u"e.txt"_s, ""}, {u"blank.txt"_s, "\n\nz\n"}},
                {u"all"_s, u"e.txt"_s, u"blank.txt"_s},
                "\n\n\nz\n"},
        CliCase{
            "LoneCarriageReturns", {{u"cr.txt"_s, "a\rb\r"}}, {u"all"_s, u"cr.txt"_s}, "a\nb\n"},
        CliCase{"MissingFileIsSkippedAndNamed",
                kTwoFiles,
                {u"all"_s, u"a.csv"_s, u"missing.csv"_s, u"b.csv"_s},
                "x\ny\nx\nz\n",
                "tallowin-cli: all: File not found: missing.csv\n",
                1},
        CliCase{"EveryUnreadableFileNamed",
                {{u"sub/x.csv"_s, "1\n"}},
                {u"all"_s, u"gone.csv"_s, u"sub"_s, u""_s},
                {},
                "tallowin-cli: all: File not found: gone.csv\n"
                "tallowin-cli: all: Is a folder, not a file: sub\n"
                "tallowin-cli: all: File not found: (empty path)\n",
                1},
        CliCase{"NoFilesIsTheWindowsRefusal",
                kTwoFiles,
                {u"all"_s, u"--dedupe"_s},
                {},
                "tallowin-cli: all: No files added.\n",
                2}),
    CaseName());

// A FIFO is refused at once instead of blocking the run.
TEST(CliInputs, FifoIsNamedAndSkipped) {
    TempFolder folder;
    folder.write(u"a.csv"_s, "1\n");
    // mkfifo creates a named pipe, and opening one for reading waits for a writer. The expected
    // message shows the pipe is refused by its type, and a.csv after it is still read, with status
    // 1.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(u"pipe"_s)).constData(), 0600), 0);
    const CliOutcome outcome = RunTallowinCli({u"all"_s, u"pipe"_s, u"a.csv"_s}, {folder.path()});
    EXPECT_EQ(outcome.out, QByteArray("1\n"));
    EXPECT_EQ(outcome.err,
              QByteArray("tallowin-cli: all: Not a regular file (a device or pipe): pipe\n"));
    EXPECT_EQ(outcome.status, 1);
}

// Hundreds of thousands of results come out complete and in order.
TEST(CliOutput, ManyResultsArriveWhole) {
    TempFolder folder;
    QByteArray input;
    QByteArray expected;
    // 300000 lines with CR LF ends and two-byte UTF-8 characters. The expected output is the same
    // lines with LF ends, so any dropped, doubled or reordered line makes the comparison fail.
    for (int i = 0; i < 300000; ++i) {
        const QByteArray line = "row " + QByteArray::number(i) + ",\xc3\xa9t\xc3\xa9";
        input += line + "\r\n";
        expected += line + '\n';
    }
    folder.write(u"big.csv"_s, input);
    const CliOutcome outcome = RunTallowinCli({u"all"_s, u"big.csv"_s}, {folder.path()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, QByteArray());
    // A plain == test makes a failure print only the size instead of two arrays of several
    // megabytes.
    EXPECT_TRUE(outcome.out == expected) << "output of " << outcome.out.size() << " bytes differs";
}

// Results stream out as they are found: a reader that takes the first line and goes away ends
// the run soon and without a word, as with any line tool, whatever is left of the input.
TEST(CliOutput, AReaderThatGoesAwayEndsTheRunQuietly) {
    TempFolder folder;
    QByteArray input;
    // 400000 long lines, listed twice on the command line, give many megabytes of output, so the
    // program is still writing when the reader leaves.
    for (int i = 0; i < 400000; ++i) {
        input += "line " + QByteArray::number(i) + ",some more text to make it longer\r\n";
    }
    folder.write(u"big.csv"_s, input);
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(TALLOWIN_CLI_PATH), {u"all"_s, u"big.csv"_s, u"big.csv"_s});
    ASSERT_TRUE(process.waitForStarted());
    // Waits up to 30 seconds at a time until a whole first line can be read.
    while (!process.canReadLine() && process.waitForReadyRead(30000)) {
    }
    EXPECT_EQ(process.readLine(), QByteArray("line 0,some more text to make it longer\n"));
    // After this, the program's further writes go into a pipe with no reader.
    process.closeReadChannel(QProcess::StandardOutput);
    ASSERT_TRUE(process.waitForFinished(60000));
    // Ended by the broken pipe, or by noticing it: either way nothing is said.
    EXPECT_TRUE(process.exitStatus() == QProcess::CrashExit || process.exitCode() == 0)
        << process.exitCode();
    EXPECT_EQ(process.readAllStandardError(), QByteArray());
}

// A full disk on standard output is reported and is not a success.
TEST(CliOutput, FailedStandardOutputIsReported) {
    TempFolder folder;
    folder.write(u"a.csv"_s, "1\n");
    CliLaunch launch{folder.path()};
    // Writes to /dev/full fail with no space left on the device, so the program meets a write
    // error on standard output after opening it without trouble.
    launch.standardOutputFile = u"/dev/full"_s;
    const CliOutcome outcome = RunTallowinCli({u"all"_s, u"a.csv"_s}, launch);
    EXPECT_EQ(outcome.err, QByteArray("tallowin-cli: standard output: No space left on device\n"));
    EXPECT_EQ(outcome.status, 1);
}

// The command line keeps the window's stored settings as they are.
TEST(CliSettings, NothingIsStored) {
    TempFolder folder;
    folder.write(u"a.csv"_s, "1\n");
    CliLaunch launch{folder.path()};
    const QString config = folder.filePath(u"config"_s);
    // XDG_CONFIG_HOME points the settings location into the temporary folder. After a run with
    // options, that folder still not existing shows nothing was written.
    launch.environment.insert(u"XDG_CONFIG_HOME"_s, config);
    const CliOutcome outcome =
        RunTallowinCli({u"all"_s, u"--dedupe"_s, u"--source"_s, u"a.csv"_s}, launch);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(QDir(config).exists());
}

}  // namespace
}  // namespace tallowin::testing
