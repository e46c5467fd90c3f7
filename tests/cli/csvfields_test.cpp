// CSV inputs read as records on the command line: the options, what is printed and saved, and
// jobs that keep them.

#include <gtest/gtest.h>

#include <QProcess>

#include "cliprocess.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// Builds the full standard error text of a usage error: the program prefix, the message, then the
// hint line, so each case below gives only its message.
QByteArray UsageError(const char* message) {
    return QByteArray("tallowin-cli: ") + message +
           "\nTry 'tallowin-cli --help' for more information.\n";
}

// Two files with different delimiters and column orders. a.csv uses commas and CRLF line ends and
// holds a quoted comma and a quoted field over two lines. b.csv uses semicolons, puts country
// first and doubles the quotes inside a quoted field. Read together, b.csv's records come out in
// a.csv's column order, so "FR;4;Cid" prints as "4,Cid,FR".
const std::vector<FixtureFile> kOrders = {
    {u"a.csv"_s, "id,name,country\r\n1,Ann,DE\r\n2,\"Bo, de\",SE\r\n3,\"two\r\nlines\",DE\r\n"},
    {u"b.csv"_s, "country;id;name\nFR;4;Cid\nDE;5;\"Dee \"\"D\"\"\"\n"},
};

// CheckCase runs the program on the case's files and compares standard output, standard error and
// exit status.
class FieldRuns : public ::testing::TestWithParam<CliCase> {};

TEST_P(FieldRuns, PrintWhatTheyShould) {
    CheckCase(GetParam());
}

// The CRLF inside the two-line field comes out as a bare LF. --csv adds the header row and CRLF
// line ends. With --column only that column is searched: "Bo, de" matches "de" across every field,
// but not in country, where it holds SE. With ';' forced, "b,c" is one field and is quoted once it
// is printed with commas. Numbers count the header as 1, so "4,2" gives the third record, then the
// first, in the order given. Without --fields, whole lines are results under a "Results" caption.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldRuns,
    ::testing::Values(
        // Printed without --csv, each result is its record as CSV, in the columns' order.
        CliCase{
            "AllRecords",
            kOrders,
            {u"all"_s, u"--fields"_s, u"a.csv"_s, u"b.csv"_s},
            "1,Ann,DE\n2,\"Bo, de\",SE\n3,\"two\nlines\",DE\n4,Cid,FR\n5,\"Dee \"\"D\"\"\",DE\n"},
        CliCase{"CsvWithSource",
                kOrders,
                {u"all"_s, u"--fields"_s, u"--csv"_s, u"--source"_s, u"a.csv"_s, u"b.csv"_s},
                "id,name,country,Source\r\n1,Ann,DE,a.csv\r\n2,\"Bo, de\",SE,a.csv\r\n"
                "3,\"two\nlines\",DE,a.csv\r\n4,Cid,FR,b.csv\r\n5,\"Dee \"\"D\"\"\",DE,b.csv\r\n"},
        CliCase{"SearchInOneColumn",
                kOrders,
                {u"containing"_s, u"--fields"_s, u"--column"_s, u"country"_s, u"de"_s, u"--csv"_s,
                 u"a.csv"_s, u"b.csv"_s},
                "id,name,country\r\n1,Ann,DE\r\n3,\"two\nlines\",DE\r\n5,\"Dee \"\"D\"\"\",DE\r\n"},
        CliCase{"SearchInEveryField",
                kOrders,
                {u"containing"_s, u"--fields"_s, u"de"_s, u"a.csv"_s},
                "1,Ann,DE\n2,\"Bo, de\",SE\n3,\"two\nlines\",DE\n"},
        CliCase{"ForcedDelimiter",
                {{u"c.csv"_s, "a;b,c\n1;2,3\n"}},
                {u"all"_s, u"--fields"_s, u"--delimiter"_s, u";"_s, u"--csv"_s, u"c.csv"_s},
                "a,\"b,c\"\r\n1,\"2,3\"\r\n"},
        CliCase{"NumbersCountRecords",
                kOrders,
                {u"numbers"_s, u"--fields"_s, u"4,2"_s, u"a.csv"_s},
                "3,\"two\nlines\",DE\n1,Ann,DE\n"},
        CliCase{"CsvWithoutFields",
                {{u"c.txt"_s, "plain, \"text\"\nx\n"}},
                {u"all"_s, u"--csv"_s, u"c.txt"_s},
                "Results\r\n\"plain, \"\"text\"\"\"\r\nx\r\n"},
        // An empty result is one empty field: an empty line would be skipped by readers.
        CliCase{"CsvEmptyResult",
                {{u"e.txt"_s, "a\n\nb\n"}},
                {u"all"_s, u"--csv"_s, u"e.txt"_s},
                "Results\r\na\r\n\"\"\r\nb\r\n"},
        CliCase{"CsvHeaderWithoutResults",
                kOrders,
                {u"containing"_s, u"--fields"_s, u"zzz"_s, u"--csv"_s, u"a.csv"_s},
                "id,name,country\r\n"},
        CliCase{"UnknownColumn",
                kOrders,
                {u"containing"_s, u"--fields"_s, u"--column"_s, u"land"_s, u"de"_s, u"a.csv"_s},
                {},
                "tallowin-cli: containing: No column \"land\" in the header of a.csv; its columns "
                "are: id, name, country.\n",
                2}),
    [](const ::testing::TestParamInfo<CliCase>& info) { return std::string(info.param.name); });

// The fixtures list no files, so a.csv does not exist: each combination is refused with status 2
// before any input is looked at.
class FieldUsageErrors : public ::testing::TestWithParam<CliCase> {};

TEST_P(FieldUsageErrors, ExitTwoNamingTheOption) {
    CheckCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldUsageErrors,
    ::testing::Values(
        CliCase{"FieldsForBetween",
                {},
                {u"between"_s, u"--fields"_s, u"<"_s, u">"_s, u"a.csv"_s},
                {},
                UsageError("option '--fields' is not for 'between': its fragments are no records"),
                2},
        CliCase{"ColumnWithoutFields",
                {},
                {u"containing"_s, u"--column"_s, u"x"_s, u"t"_s, u"a.csv"_s},
                {},
                UsageError("option '--column' needs '--fields'"),
                2},
        CliCase{"ColumnForAll",
                {},
                {u"all"_s, u"--fields"_s, u"--column"_s, u"x"_s, u"a.csv"_s},
                {},
                UsageError("option '--column' is not for 'all': it searches no text"),
                2},
        CliCase{"TwoCharacterDelimiter",
                {},
                {u"all"_s, u"--fields"_s, u"--delimiter"_s, u";;"_s, u"a.csv"_s},
                {},
                UsageError("option '--delimiter' takes one character such as ';' or '|', or "
                           "'tab', not ';;'"),
                2},
        CliCase{"CsvWithClipboardLayout",
                {},
                {u"all"_s, u"--csv"_s, u"--clipboard-format"_s, u"a.csv"_s},
                {},
                UsageError("options '--csv' and '--clipboard-format' cannot be combined"),
                2},
        CliCase{"NoBomWithoutCsvFile",
                {},
                {u"all"_s, u"--csv-no-bom"_s, u"a.csv"_s},
                {},
                UsageError("option '--csv-no-bom' needs '--save-csv'"),
                2}),
    [](const ::testing::TestParamInfo<CliCase>& info) { return std::string(info.param.name); });

// A column that a later file adds comes after the printed header: standard error says so, and
// the record is still printed whole.
TEST(CsvOutput, ALateColumnIsToldAndItsFieldStillPrinted) {
    // b.csv brings the column "extra", which a.csv, whose header is printed first, does not have.
    TempFolder folder;
    folder.write(u"a.csv"_s, "id\n1\n");
    folder.write(u"b.csv"_s, "id,extra\n2,x\n");
    CliLaunch launch;
    launch.workingFolder = folder.path();
    const CliOutcome outcome =
        RunTallowinCli({u"all"_s, u"--fields"_s, u"--csv"_s, u"a.csv"_s, u"b.csv"_s}, launch);
    // Status 1: the late column is reported as a problem, even though every record is still
    // printed.
    EXPECT_EQ(outcome.status, 1);
    // The header is a.csv's alone, and the second record carries its extra field past the header's
    // one column.
    EXPECT_EQ(outcome.out, "id\r\n1\r\n2,x\r\n");
    EXPECT_TRUE(outcome.err.contains("\"extra\"")) << outcome.err.constData();
}

// The field options go into a job and come back from it: the job's run prints what the
// command line printed.
TEST(FieldJobs, RunAsTheirCommandLine) {
    TempFolder folder;
    for (const FixtureFile& file : kOrders) {
        folder.write(file.path, file.bytes);
    }
    CliLaunch launch;
    launch.workingFolder = folder.path();
    // The semicolon is forced and the search is limited to the name column, so "e" matches "Dee
    // "D"" but not "Cid". With b.csv alone, its own column order is used, country first.
    const QStringList command = {u"containing"_s, u"--fields"_s, u"--delimiter"_s, u";"_s,
                                 u"--column"_s,   u"name"_s,     u"e"_s,           u"b.csv"_s};
    const CliOutcome direct = RunTallowinCli(command, launch);
    EXPECT_EQ(direct.out, "DE,5,\"Dee \"\"D\"\"\"\n");
    // The same command plus --write-job has to succeed before the job is read back.
    ASSERT_EQ(
        RunTallowinCli(command + QStringList{u"--write-job"_s, u"j.tallowin"_s}, launch).status, 0);
    const QByteArray job = ReadAll(folder.filePath(u"j.tallowin"_s));
    EXPECT_TRUE(job.contains("\"fields\": true")) << job.constData();
    EXPECT_TRUE(job.contains("\"delimiter\": \";\"")) << job.constData();
    EXPECT_TRUE(job.contains("\"column\": \"name\"")) << job.constData();
    // The job is run with no other options, so every field option must come back from the job
    // file.
    const CliOutcome fromJob = RunTallowinCli({u"run"_s, u"j.tallowin"_s}, launch);
    EXPECT_EQ(fromJob.out, direct.out);
    EXPECT_EQ(fromJob.err, direct.err);
    EXPECT_EQ(fromJob.status, direct.status);
}

}  // namespace
}  // namespace tallowin::testing

namespace tallowin::testing {
namespace {

// Rows of a CSV file as Python's csv module reads them, one line each, fields joined by '|'.
QByteArray ReadByPython(const QString& path) {
    // csv.reader runs with strict=True, so malformed quoting fails instead of being guessed.
    // utf-8-sig drops a leading mark. A newline inside a field becomes the two characters
    // backslash and n, so each row stays on one line.
    QProcess python;
    python.start(u"python3"_s, {u"-c"_s,
                                u"import csv,sys\n"
                                "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                "    for row in csv.reader(f, strict=True):\n"
                                "        print('|'.join(row).replace('\\n', '\\\\n'))\n"_s,
                                path});
    // Waits up to 30 seconds. The output is read whatever the result, so a missing python3 gives
    // empty output and the comparison fails.
    python.waitForFinished(30000);
    return python.readAllStandardOutput();
}

// --save-csv holds every column the run found (a later file's too), with the byte-order mark
// unless --csv-no-bom; collected for a file, --csv prints the same rows.
TEST(CsvFile, HoldsEveryColumnAndReadsBackInPython) {
    TempFolder folder;
    for (const FixtureFile& file : kOrders) {
        folder.write(file.path, file.bytes);
    }
    // c.csv has only id and a new column extra, with a comma inside its quoted field.
    folder.write(u"c.csv"_s, "id,extra\n6,\"x,y\"\n");
    CliLaunch launch;
    launch.workingFolder = folder.path();
    const CliOutcome outcome =
        RunTallowinCli({u"all"_s, u"--fields"_s, u"--source"_s, u"--save-csv"_s, u"out.csv"_s,
                        u"--csv"_s, u"a.csv"_s, u"b.csv"_s, u"c.csv"_s},
                       launch);
    ASSERT_EQ(outcome.status, 0) << outcome.err.constData();
    const QByteArray saved = ReadAll(folder.filePath(u"out.csv"_s));
    // The saved header joins every column in the order first seen, with Source last.
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBFid,name,country,extra,Source\r\n"))
        << saved.constData();
    // Standard output equals the file without its first three bytes, the mark, so --csv printing
    // also carries the extra column when --save-csv collects.
    EXPECT_EQ(outcome.out, saved.sliced(3));
    // A record without a column gets an empty field there: c.csv's record reads "6|||x,y".
    EXPECT_EQ(ReadByPython(folder.filePath(u"out.csv"_s)),
              "id|name|country|extra|Source\n1|Ann|DE||a.csv\n2|Bo, de|SE||a.csv\n"
              "3|two\\nlines|DE||a.csv\n4|Cid|FR||b.csv\n5|Dee \"D\"|DE||b.csv\n6|||x,y|c.csv\n");

    // Without --fields, each line of a.csv is a result, and --csv-no-bom leaves out the mark, so
    // the file starts with the caption.
    ASSERT_EQ(
        RunTallowinCli({u"all"_s, u"--save-csv"_s, u"plain.csv"_s, u"--csv-no-bom"_s, u"a.csv"_s},
                       launch)
            .status,
        0);
    const QByteArray plain = ReadAll(folder.filePath(u"plain.csv"_s));
    // a.csv's header line is one result, and it is quoted because it contains commas.
    EXPECT_TRUE(plain.startsWith("Results\r\n\"id,name,country\"\r\n")) << plain.constData();
    // Python's line at index 2, after the caption and the header line, is the first data line,
    // read back as one field.
    EXPECT_EQ(ReadByPython(folder.filePath(u"plain.csv"_s)).split('\n').value(2), "1,Ann,DE");
}

}  // namespace
}  // namespace tallowin::testing
