/*
 * These tests check the --save-text and --save-xlsx exports by running the tallowin-cli process.
 * Text cases are table-driven through CliCase and CheckCase, which also compare the files a run
 * leaves behind. Workbook cases use their own WorkbookCase and read the sheet back through
 * ReadWorkbookCells, turning it into "cell|cell" rows with SheetRows. Further tests cover a
 * symbolic link as target, characters XML cannot hold, both exports in one run, the sheet's row
 * limit and an unwritable target. A failed save is status 1, and saving leaves standard output
 * empty unless --clipboard-format is also given.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include "checks/strictworkbook.h"
#include "cli/cliprocess.h"
#include "support/qtprinters.h"
#include "support/workbookreader.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

class SaveText : public ::testing::TestWithParam<CliCase> {};

// Besides the printed streams and the status, each case's last list pairs a file with the bytes it
// must hold after the run.
TEST_P(SaveText, WritesTheAlignedFile) {
    CheckCase(GetParam());
}

// The caption "Results" (7 characters) is longer than both lines, so every cell is padded to 7:
// "ab" gets five spaces. Each line ends with a tab before CRLF.
const std::vector<FixtureFile> kShort = {{u"r.txt"_s, "ab\r\nabcd\r\n"}};

// In LongestCellSetsTheWidth, "abcdefghij" has 10 characters, so the caption gets three spaces,
// and the last line's two bytes get nine: widths count characters, not bytes. With --source the
// captions become "Source Filename" and "Extraction Results", and the first column is 15 wide,
// which is more than "long-name.csv" needs. A run with no results still writes the caption line.
// An older, longer file is replaced whole. A missing input gives status 1, yet the export is still
// written.
INSTANTIATE_TEST_SUITE_P(
    Cli, SaveText,
    ::testing::Values(
        CliCase{"OneColumnStdoutEmpty",
                kShort,
                {u"all"_s, u"--save-text"_s, u"out.txt"_s, u"r.txt"_s},
                {},
                {},
                0,
                {{u"out.txt"_s, "Results\t\r\nab     \t\r\nabcd   \t\r\n"}}},
        CliCase{"LongestCellSetsTheWidth",
                {{u"r.txt"_s, "a\nabcdefghij\n\xc3\xa9\n"}},
                {u"all"_s, u"--save-text=out.txt"_s, u"r.txt"_s},
                {},
                {},
                0,
                {{u"out.txt"_s,
                  "Results   \t\r\na         \t\r\nabcdefghij\t\r\n\xc3\xa9         \t\r\n"}}},
        CliCase{"TwoColumns",
                {{u"f1.csv"_s, "x\n"}, {u"long-name.csv"_s, "yy\n"}},
                {u"all"_s, u"--source"_s, u"--save-text"_s, u"out.txt"_s, u"f1.csv"_s,
                 u"long-name.csv"_s},
                {},
                {},
                0,
                {{u"out.txt"_s,
                  "Source Filename\tExtraction Results\t\r\n"
                  "f1.csv         \tx                 \t\r\n"
                  "long-name.csv  \tyy                \t\r\n"}}},
        CliCase{"NoResultsGiveTheCaptionLine",
                kShort,
                {u"containing"_s, u"zzz"_s, u"--save-text"_s, u"out.txt"_s, u"r.txt"_s},
                {},
                {},
                0,
                {{u"out.txt"_s, "Results\t\r\n"}}},
        CliCase{"WithClipboardLayoutOnStdout",
                kShort,
                {u"all"_s, u"--save-text"_s, u"out.txt"_s, u"--clipboard-format"_s, u"r.txt"_s},
                "ab\r\nabcd\r\n",
                {},
                0,
                {{u"out.txt"_s, "Results\t\r\nab     \t\r\nabcd   \t\r\n"}}},
        CliCase{"ReplacesAnOldFile",
                {{u"r.txt"_s, "ab\n"}, {u"out.txt"_s, "an older and longer file\r\n"}},
                {u"all"_s, u"--save-text"_s, u"out.txt"_s, u"r.txt"_s},
                {},
                {},
                0,
                {{u"out.txt"_s, "Results\t\r\nab     \t\r\n"}}},
        CliCase{"WrittenDespiteAnUnreadableInput",
                kShort,
                {u"all"_s, u"--save-text"_s, u"out.txt"_s, u"gone.txt"_s, u"r.txt"_s},
                {},
                "tallowin-cli: all: File not found: gone.txt\n",
                1,
                {{u"out.txt"_s, "Results\t\r\nab     \t\r\nabcd   \t\r\n"}}},
        CliCase{"UnwritableTargetNamed",
                kShort,
                {u"all"_s, u"--save-text"_s, u"no/out.txt"_s, u"r.txt"_s},
                {},
                "tallowin-cli: all: --save-text: Cannot create the file no/out.txt: No such file "
                "or directory\n",
                1,
                {},
                {u"no"_s}}),
    CaseName());

// A symbolic link as target stays a link, and the file it points to gets the export.
TEST(CliSaveText, LinkKeptAndItsFileReplaced) {
    TempFolder folder;
    folder.write(u"r.txt"_s, "ab\n");
    folder.write(u"real.txt"_s, "old\n");
    // The link holds the relative target "real.txt", which resolves beside the link inside the
    // folder.
    ASSERT_TRUE(QFile::link(u"real.txt"_s, folder.filePath(u"link.txt"_s)));
    const CliOutcome outcome =
        RunTallowinCli({u"all"_s, u"--save-text"_s, u"link.txt"_s, u"r.txt"_s}, {folder.path()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, QByteArray());
    // After the export, link.txt is still a link to real.txt and has not become a plain file.
    EXPECT_EQ(QFileInfo(folder.filePath(u"link.txt"_s)).symLinkTarget(),
              folder.filePath(u"real.txt"_s));
    // The export lands in the file the link points to, which has lost its old content.
    EXPECT_EQ(ReadAll(folder.filePath(u"real.txt"_s)), QByteArray("Results\t\r\nab     \t\r\n"));
}

// Rows of the sheet as "cell|cell" texts; an empty cell is shown as "-".
QStringList SheetRows(const QJsonArray& sheet) {
    // ReadWorkbookCells gives each row as an array of [value, type] pairs; only the value is used
    // here.
    QStringList rows;
    for (const QJsonValue& row : sheet) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) {
            const QJsonArray pair = cell.toArray();
            cells.append(pair[0].isNull() ? u"-"_s : pair[0].toString());
        }
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// One run that writes out.xlsx. rows are the expected SheetRows texts, and err is the expected
// standard error, empty unless a case gives one.
struct WorkbookCase {
    const char* name;
    std::vector<FixtureFile> files;
    QStringList arguments;
    QStringList rows;
    QByteArray err = {};
};

class SaveXlsx : public ::testing::TestWithParam<WorkbookCase> {};

TEST_P(SaveXlsx, FillsTheSheet) {
    // Each case must exit 0 with nothing on standard output, including the one that shortens a
    // cell, which is reported only on standard error.
    TempFolder folder;
    for (const FixtureFile& file : GetParam().files) {
        folder.write(file.path, file.bytes);
    }
    const CliOutcome outcome = RunTallowinCli(GetParam().arguments, {folder.path()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, QByteArray());
    EXPECT_EQ(outcome.err, GetParam().err);
    const QJsonArray sheet = ReadWorkbookCells(folder.filePath(u"out.xlsx"_s));
    EXPECT_EQ(SheetRows(sheet), GetParam().rows);
    // Every filled cell must have type "s", a text cell, so "=1+1" is not stored as a formula and
    // "12" is not stored as a number.
    for (const QJsonValue& row : sheet) {
        for (const QJsonValue& cell : row.toArray()) {
            const QJsonArray pair = cell.toArray();
            EXPECT_TRUE(pair[0].isNull() || pair[1].toString() == u"s"_s)
                << "not a text cell: " << pair[0].toString().toStdString();
        }
    }
}

// An "=" in a file name and in results stays text in both columns. A 40000-character line is cut
// to 32767 characters, the limit the message names, and the message counts the shortened results,
// here 1.
INSTANTIATE_TEST_SUITE_P(
    Cli, SaveXlsx,
    ::testing::Values(
        WorkbookCase{"OneColumnFormulaStaysText",
                     {{u"r.txt"_s, "=1+1\nplain\n12\n"}},
                     {u"all"_s, u"--save-xlsx"_s, u"out.xlsx"_s, u"r.txt"_s},
                     {u"Results"_s, u"=1+1"_s, u"plain"_s, u"12"_s}},
        WorkbookCase{"EqualsKeptInBothColumns",
                     {{u"a=b.csv"_s, "=SUM(1)\r\nx=y\r\n<a href=\"x\">\r\n"}},
                     {u"all"_s, u"--source"_s, u"--save-xlsx=out.xlsx"_s, u"a=b.csv"_s},
                     {u"Source Filename|Extraction Results"_s, u"a=b.csv|=SUM(1)"_s,
                      u"a=b.csv|x=y"_s, u"a=b.csv|<a href=\"x\">"_s}},
        WorkbookCase{"NoResultsGiveTheCaptions",
                     {{u"r.txt"_s, "x\n"}},
                     {u"containing"_s, u"zzz"_s, u"--save-xlsx"_s, u"out.xlsx"_s, u"r.txt"_s},
                     {u"Results"_s}},
        WorkbookCase{"ReplacesAnOldFile",
                     {{u"r.txt"_s, "new\n"}, {u"out.xlsx"_s, "not a workbook"}},
                     {u"all"_s, u"--save-xlsx"_s, u"out.xlsx"_s, u"r.txt"_s},
                     {u"Results"_s, u"new"_s}},
        WorkbookCase{"LongCellShortenedAndSaid",
                     {{u"r.txt"_s, QByteArray(40000, 'w') + "\nshort\n"}},
                     {u"all"_s, u"--save-xlsx"_s, u"out.xlsx"_s, u"r.txt"_s},
                     {u"Results"_s, QString(32767, u'w'), u"short"_s},
                     "tallowin-cli: all: --save-xlsx: A worksheet cell holds at most 32767 "
                     "characters, so 1 result was shortened.\n"}),
    CaseName());

// Characters XML cannot hold, in results and in a source name, are written as escapes: the
// saved workbook is one spreadsheet programs take, and they read back the texts.
TEST(CliSaveXlsx, CharactersXmlCannotHoldReadBackFromAWellFormedSheet) {
    TempFolder folder;
    // Both the source name and the lines below hold characters that XML cannot carry as they are.
    const QString name = u"a\uFFFE.csv"_s;
    static const char kLines[] = "x\xEF\xBF\xBFy\n_xFFFF_\n\x01\0end\n_x0041\x01\n";
    // kLines contains a NUL byte, so its length comes from sizeof minus the terminating NUL rather
    // than stopping at the first NUL.
    folder.write(name, QByteArray(kLines, sizeof kLines - 1));
    const CliOutcome outcome = RunTallowinCli(
        {u"all"_s, u"--source"_s, u"--save-xlsx"_s, u"out.xlsx"_s, name}, {folder.path()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, QByteArray());
    // An empty problem text means the strict reader took the workbook without complaint.
    const fuzz::StrictWorkbook book = fuzz::ReadWorkbookStrictly(folder.filePath(u"out.xlsx"_s));
    EXPECT_EQ(book.problem, QString());
    // Lines that already look like escapes, such as "_xFFFF_", come back exactly as written, not
    // turned into other characters.
    EXPECT_EQ(book.rows, QList<QStringList>({{u"Source Filename"_s, u"Extraction Results"_s},
                                             {name, u"x\uFFFFy"_s},
                                             {name, u"_xFFFF_"_s},
                                             {name, QString(u"\u0001\0end"_s)},
                                             {name, u"_x0041\u0001"_s}}));
}

// Both exports from one run hold the same single result, and standard output stays empty.
TEST(CliSaveXlsx, BothFilesAndNothingOnStdout) {
    TempFolder folder;
    folder.write(u"r.txt"_s, "ab\n");
    const CliOutcome outcome = RunTallowinCli(
        {u"all"_s, u"--save-xlsx"_s, u"out.xlsx"_s, u"--save-text"_s, u"out.txt"_s, u"r.txt"_s},
        {folder.path()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, QByteArray());
    EXPECT_EQ(SheetRows(ReadWorkbookCells(folder.filePath(u"out.xlsx"_s))),
              QStringList({u"Results"_s, u"ab"_s}));
    EXPECT_EQ(ReadAll(folder.filePath(u"out.txt"_s)), QByteArray("Results\t\r\nab     \t\r\n"));
}

// Results beyond the sheet's last row are left out, and one line says how many.
TEST(CliSaveXlsx, RowsBeyondTheSheetLeftOutAndSaid) {
    TempFolder folder;
    // 1048577 lines give as many results. The sheet's 1048576 rows include the caption, so 1048575
    // results fit and 2 are left out, as the message says.
    folder.write(u"r.txt"_s, QByteArray("a\n").repeated(1048577));
    const CliOutcome outcome =
        RunTallowinCli({u"all"_s, u"--save-xlsx"_s, u"out.xlsx"_s, u"r.txt"_s}, {folder.path()});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, QByteArray("tallowin-cli: all: --save-xlsx: A worksheet holds at most "
                                      "1048576 rows, so the last 2 results were left out.\n"));
    QProcess reader;
    // openpyxl opens the file in read-only mode to report the sheet's last row, which must be
    // exactly the limit: the caption plus 1048575 results.
    reader.start(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import sys, openpyxl\n"
         "print(openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0].max_row)"_s,
         folder.filePath(u"out.xlsx"_s)});
    // The wait allows up to 60 seconds, because the workbook is large.
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.readAllStandardOutput().trimmed(), QByteArray("1048576"));
}

TEST(CliSaveXlsx, UnwritableTargetNamed) {
    TempFolder folder;
    folder.write(u"r.txt"_s, "ab\n");
    const CliOutcome outcome =
        RunTallowinCli({u"all"_s, u"--save-xlsx"_s, u"no/out.xlsx"_s, u"r.txt"_s}, {folder.path()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, QByteArray());
    EXPECT_EQ(outcome.err, QByteArray("tallowin-cli: all: --save-xlsx: Cannot create the file "
                                      "no/out.xlsx: No such file or directory\n"));
    // The failed export does not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(u"no"_s)));
}

}  // namespace
}  // namespace tallowin::testing
