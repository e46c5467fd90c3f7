/*
 * Checks the spreadsheet export by writing a RowList with WriteResultsWorkbook and reading the
 * file back through two independent readers. One is a python3 openpyxl script run by QProcess,
 * whose JSON output gives the texts, cell types and column widths; the other is a strict workbook
 * reader that returns the parts and rows it found. The fixture holds one list, a yield counter and
 * a temporary folder, and each case fills the list again and writes over the same book.xlsx. The
 * command tests go through ExportResultsToSpreadsheet with a fake platform and a fake spreadsheet
 * application that records each path it is asked to open, so they can check dialogs, failures and
 * leftover files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "checks/strictworkbook.h"
#include "core/failure.h"
#include "results/spreadsheetexport.h"
#include "support/fakes.h"
#include "support/fakespreadsheet.h"
#include "support/qtprinters.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FillList;
using testing::FillRecords;
using testing::RecordRow;
using testing::TableRow;
using testing::TempFolder;

// A workbook as an independent reader (openpyxl) sees it. Cell texts are decoded as
// spreadsheet programs decode them ("_x0041_" is "A"), and every cell carries its type.
struct SheetCell {
    // The cell value after openpyxl has unescaped any _xHHHH_ sequences; a number arrives as the
    // text Python's str gives it.
    QString text;
    QString type;  // "s" for a text, "f" for a formula, "n" for a number or nothing
};
// The whole first worksheet as read back: sheets counts the worksheets, rows has trailing empty
// cells trimmed, and widths holds only columns with a custom width, keyed by column letter.
struct ReadBack {
    int sheets = 0;
    std::vector<std::vector<std::optional<SheetCell>>> rows;
    QMap<QString, double> widths;

    // The texts of the sheet, an empty cell as nullopt.
    std::vector<std::vector<std::optional<QString>>> texts() const {
        // Drops the types so that tests can compare texts alone.
        std::vector<std::vector<std::optional<QString>>> all;
        for (const auto& row : rows) {
            std::vector<std::optional<QString>> values;
            for (const auto& cell : row) {
                values.push_back(cell ? std::optional(cell->text) : std::nullopt);
            }
            all.push_back(values);
        }
        return all;
    }
};

// Run with python3 -c, so sys.argv[1] is the workbook path. Only the first worksheet is read, up
// to its max_row, and each non-empty cell is reported with its openpyxl data_type; the printed
// JSON is the only output parsed.
const char kReaderScript[] = R"(
import json, sys, openpyxl
from openpyxl.utils.escape import unescape
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row):
    cells = []
    for cell in row:
        if cell.value is None:
            cells.append(None)
        else:
            text = unescape(cell.value) if isinstance(cell.value, str) else str(cell.value)
            cells.append({"text": text, "type": cell.data_type})
    rows.append(cells)
widths = {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.customWidth}
print(json.dumps({"sheets": len(book.worksheets), "rows": rows, "widths": widths}))
)";

ReadBack ReadWorkbook(const QString& path) {
    QProcess reader;
    // python3 is started from a fixed path, so these tests need it, with openpyxl, installed
    // there.
    reader.start(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromUtf8(kReaderScript), path});
    // A reader that runs past 60 seconds or exits with an error records a test failure and returns
    // an empty ReadBack, so later expectations fail instead of crashing.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        ADD_FAILURE() << "the workbook reader failed: "
                      << reader.readAllStandardError().toStdString();
        return {};
    }
    // Output that is not a JSON object gives an empty object, which reads back as no sheets and no
    // rows.
    const QJsonObject json = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    ReadBack book;
    book.sheets = json[u"sheets"_s].toInt();
    for (const QJsonValue& row : json[u"rows"_s].toArray()) {
        std::vector<std::optional<SheetCell>> cells;
        for (const QJsonValue& cell : row.toArray()) {
            if (cell.isNull()) {
                cells.push_back(std::nullopt);
            } else {
                // A missing key converts to an empty string.
                cells.push_back(SheetCell{cell[u"text"_s].toString(), cell[u"type"_s].toString()});
            }
        }
        // Trailing empty cells are the reader's padding to the sheet's width.
        while (!cells.empty() && !cells.back()) {
            cells.pop_back();
        }
        book.rows.push_back(cells);
    }
    const QJsonObject widths = json[u"widths"_s].toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it) {
        // Widths arrive as JSON numbers and are kept as doubles for the range checks.
        book.widths.insert(it.key(), it.value().toDouble());
    }
    return book;
}

using SheetTexts = std::vector<std::vector<std::optional<QString>>>;

// The caption a one-column table writes above its rows.
const QStringList kOneColumn = {u"Results"_s};
// Captions of a table that holds source filenames beside the results.
const QStringList kTwoColumns = {u"Source Filename"_s, u"Extraction Results"_s};

// Shared by the export and command tests; path() always names the same file, which each write
// replaces.
class SpreadsheetExportTest : public ::testing::Test {
protected:
    QString path() const { return folder.filePath(u"book.xlsx"_s); }

    RowList list;
    testing::CountingYield events;
    TempFolder folder;
};

// captions and rows fill the list; expected is the sheet's texts, caption row first, with nullopt
// for an empty cell.
struct SheetCase {
    const char* name;
    QStringList captions;
    std::vector<TableRow> rows;
    SheetTexts expected;
};

TEST_F(SpreadsheetExportTest, WritesCaptionsAndCheckedRowsAsText) {
    const QString kHyperlink = u"=HYPERLINK(\"http://example.com\",\"x\")"_s;
    // Each case tries texts a spreadsheet program could otherwise read as formulas, numbers,
    // markup or encoded characters; a false third field marks a row as unchecked.
    const SheetCase cases[] = {
        {"two columns keep every \"=\" in both columns",
         kTwoColumns,
         {{u"a=b.csv"_s, u"=SUM(1)"_s},
          {u"b.csv"_s, u"x=y"_s},
          {u"c.csv"_s, u"<a href=\"x\">"_s},
          {u"=d.csv"_s, u"=="_s}},
         {{u"Source Filename"_s, u"Extraction Results"_s},
          {u"a=b.csv"_s, u"=SUM(1)"_s},
          {u"b.csv"_s, u"x=y"_s},
          {u"c.csv"_s, u"<a href=\"x\">"_s},
          {u"=d.csv"_s, u"=="_s}}},
        {"one column keeps a formula-looking text as text",
         kOneColumn,
         {{u"=1+1"_s}, {kHyperlink}, {u"+1"_s}, {u"-2"_s}, {u"007"_s}, {u"1e5"_s}},
         {{u"Results"_s}, {u"=1+1"_s}, {kHyperlink}, {u"+1"_s}, {u"-2"_s}, {u"007"_s}, {u"1e5"_s}}},
        {"an unchecked row leaves its sheet row empty",
         kOneColumn,
         {{u"a"_s}, {u"b"_s, std::nullopt, false}, {u"c"_s}},
         {{u"Results"_s}, {u"a"_s}, {}, {u"c"_s}}},
        {"texts that look encoded, control characters and other scripts stay as they are",
         kTwoColumns,
         {{u"_x0041_ stays"_s, u"tab\there \u0001 bell"_s},
          {u"Gr\u00FC\u00DFe \U0001F600"_s, u"\u65E5\u672C"_s}},
         {{u"Source Filename"_s, u"Extraction Results"_s},
          {u"_x0041_ stays"_s, u"tab\there \u0001 bell"_s},
          {u"Gr\u00FC\u00DFe \U0001F600"_s, u"\u65E5\u672C"_s}}},
        {"an \"=\" beside other scripts and encoded-looking texts stays",
         kTwoColumns,
         {{u"a.csv"_s, u"_=x0041_ _x0041_="_s}, {u"\u00E9.csv"_s, u"=\u65E5=\U0001F600="_s}},
         {{u"Source Filename"_s, u"Extraction Results"_s},
          {u"a.csv"_s, u"_=x0041_ _x0041_="_s},
          {u"\u00E9.csv"_s, u"=\u65E5=\U0001F600="_s}}},
        {"an empty cell stays empty",
         kTwoColumns,
         {{u"a.csv"_s, u""_s}, {u""_s, u"x"_s}},
         {{u"Source Filename"_s, u"Extraction Results"_s}, {u"a.csv"_s}, {std::nullopt, u"x"_s}}},
    };
    // Every case writes the same file, so each read sees only that case's workbook.
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        FillList(list, c.captions, c.rows);
        const WorkbookSummary summary = WriteResultsWorkbook(list, path(), events);
        // None of these texts is long, so nothing is left out or shortened.
        EXPECT_EQ(summary.rowsLeftOut, 0);
        EXPECT_EQ(summary.cellsShortened, 0);
        const ReadBack book = ReadWorkbook(path());
        EXPECT_EQ(book.sheets, 1);
        EXPECT_EQ(book.texts(), c.expected);
        for (const auto& row : book.rows) {
            for (const auto& cell : row) {
                if (cell) {
                    // Every written cell, the caption included, must be typed as a text, so
                    // "=SUM(1)" is never stored as a formula.
                    EXPECT_EQ(cell->type, u"s"_s) << cell->text.toStdString();
                }
            }
        }
    }
}

// With records each field has its column, under the field's caption. A field that reads back
// exactly as the number it writes is a number cell; every other field, "=" and all, and the
// source filename, whatever it looks like, stay texts.
TEST_F(SpreadsheetExportTest, RecordsGiveAColumnPerFieldAndExactNumbersAsNumbers) {
    // withSource adds the source filename column after the fields; each row holds a record's
    // fields, an optional source and a check mark.
    struct RecordsCase {
        const char* name;
        bool withSource;
        std::vector<RecordRow> rows;
        QList<QStringList> expected;  // each cell as "text:type", an empty one as "-"
    };
    // Field captions, which become the first sheet row.
    const QStringList names = {u"a"_s, u"b"_s, u"c"_s};
    // "12", "-3.5", "0.25", "0" and "123456789012345" become numbers, the last being exact in a
    // double; "007", "1.50", "1e5", "-0", " 5", "1,5", "12." and ".5" stay texts because the
    // number would not print back as the same text.
    const RecordsCase cases[] = {
        {"numbers and texts that look like numbers",
         false,
         {{{u"12"_s, u"-3.5"_s, u"0.25"_s}},
          {{u"007"_s, u"1.50"_s, u"=SUM(1)"_s}},
          {{u"1e5"_s, u"-0"_s, u"+1"_s}},
          {{u"0"_s, u" 5"_s, u"123456789012345"_s}},
          {{u"1,5"_s, u"12."_s, u".5"_s}}},
         {{u"a:s"_s, u"b:s"_s, u"c:s"_s},
          {u"12:n"_s, u"-3.5:n"_s, u"0.25:n"_s},
          {u"007:s"_s, u"1.50:s"_s, u"=SUM(1):s"_s},
          {u"1e5:s"_s, u"-0:s"_s, u"+1:s"_s},
          {u"0:n"_s, u" 5:s"_s, u"123456789012345:n"_s},
          {u"1,5:s"_s, u"12.:s"_s, u".5:s"_s}}},
        {"the source column is text, a short record leaves its last cells empty",
         true,
         {{{u"1"_s, u"x, \"y\""_s, u"2"_s}, u"42"_s},
          {{u"7"_s}, u"/d/a.csv"_s},
          {{u"8"_s, u"9"_s, u"10"_s}, u"/d/b.csv"_s, false},
          {{u""_s, u"=1+1"_s}, u"=x"_s}},
         {{u"a:s"_s, u"b:s"_s, u"c:s"_s, u"Source Filename:s"_s},
          {u"1:n"_s, u"x, \"y\":s"_s, u"2:n"_s, u"42:s"_s},
          {u"7:n"_s, u"-"_s, u"-"_s, u"/d/a.csv:s"_s},
          {},
          {u"-"_s, u"=1+1:s"_s, u"-"_s, u"=x:s"_s}}},
    };
    for (const RecordsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A short record such as {7} leaves b and c empty, an empty field is an empty cell, the
        // unchecked third record leaves an empty row, and the source "42" stays a text.
        FillRecords(list, names, c.withSource, c.rows);
        const WorkbookSummary summary = WriteResultsWorkbook(list, path(), events);
        EXPECT_EQ(summary.cellsShortened, 0);
        QList<QStringList> cells;
        for (const auto& row : ReadWorkbook(path()).rows) {
            QStringList texts;
            for (const auto& cell : row) {
                // The type follows a colon, so a cell reads like "12:n" in the expected table.
                texts.append(cell ? cell->text + u':' + cell->type : u"-"_s);
            }
            cells.append(texts);
        }
        EXPECT_EQ(cells, c.expected);
    }
}

// A high surrogate on its own, with no low surrogate after it.
QString LoneHigh() {
    return QString(QChar(0xD83D));
}

// A low surrogate on its own, with no high surrogate before it.
QString LoneLow() {
    return QString(QChar(0xDE00));
}

// XML 1.0 cannot hold U+0000, most control characters, U+FFFE, U+FFFF or a lone surrogate: a
// workbook holding one raw is refused by spreadsheet programs. Each is written as "_xHHHH_",
// which they read back as the character, and a text that looks like such an escape (or would
// run into one) is protected so that it reads back as it was.
TEST_F(SpreadsheetExportTest, EveryCellIsWellFormedXmlAndReadsBackAsItWas) {
    // Only captions and texts are given; the expected sheet is built from them, since every row is
    // checked and must read back unchanged.
    struct XmlCase {
        const char* name;
        QStringList captions;
        std::vector<TableRow> rows;
    };
    // Each case puts characters XML cannot carry, or texts that look like their escapes, in a
    // different place: results, source paths or captions.
    const XmlCase cases[] = {
        {"U+FFFE and U+FFFF in a result",
         kTwoColumns,
         {{u"a.csv"_s, u"x\uFFFEy\uFFFFz"_s},
          {u"b.csv"_s, u"\uFFFF"_s},
          {u"c.csv"_s, u"\uFFFE"_s}}},
        {"control characters, which the library escapes itself",
         kOneColumn,
         {{u"\u0001\u0008\u000B\u000C\u000E\u001F\u007F\u0085"_s}, {u"cr\r lf\n tab\t"_s}}},
        {"NUL, which would end the text the library is given",
         kTwoColumns,
         {{u"a.csv"_s, QString(u"nul\0inside\0"_s)}, {u"b.csv"_s, QString(u"\0"_s)}}},
        {"lone surrogates beside a whole pair",
         kOneColumn,
         {{u"a"_s + LoneHigh() + u"b"_s},
          {LoneLow() + u"starts"_s},
          {u"ends"_s + LoneHigh()},
          {LoneHigh() + u"\U0001F600"_s + LoneLow() + LoneHigh() + LoneHigh()}}},
        {"texts that look like escapes",
         kTwoColumns,
         {{u"a.csv"_s, u"_xFFFF_ _x0000_ _xD83D_ _x005F_"_s}, {u"b.csv"_s, u"_xffff_x0041_"_s}}},
        {"an escape-like text that runs into an escaped character",
         kOneColumn,
         {{u"_x0041\u0001"_s},
          {u"_x0041\uFFFF"_s},
          {QString(u"_x0041\0"_s)},
          {u"_x0041"_s + LoneHigh()},
          {u"_x0041\r"_s},
          {u"_xFFFF\uFFFF_x0041_\uFFFE_x0041"_s}}},
        {"escaped characters among other scripts and an \"=\"",
         kTwoColumns,
         {{u"\u00E9.csv"_s, u"=Gr\u00FC\u00DFe \uFFFE \u65E5\u672C \U0001F600 \u0002=1"_s}}},
        {"escaped characters in a source path",
         kTwoColumns,
         {{u"/d/\uFFFF_x0041_\u0001.csv"_s, u"x"_s},
          {u"/d/caf"_s + QString(QChar(0xDCE9)) + u".csv"_s, u"y"_s},
          {u"/d/\uFFFE.csv"_s, u"z"_s}}},
        {"escaped characters in the column captions",
         {u"Source\uFFFE"_s, u"Results \u0001_x0041_\uFFFF"_s},
         {{u"a.csv"_s, u"x"_s}}},
    };
    for (const XmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        FillList(list, c.captions, c.rows);
        // Caption row first, then each row's text and, when present, its second-column text.
        QList<QStringList> expected = {c.captions};
        for (const TableRow& row : c.rows) {
            expected.append(row.subItem ? QStringList{row.text, *row.subItem}
                                        : QStringList{row.text});
        }
        const WorkbookSummary summary = WriteResultsWorkbook(list, path(), events);
        EXPECT_EQ(summary.cellsShortened, 0);
        // The strict reader's result must report no problem, list the sheet part, and give rows
        // equal to the input.
        const fuzz::StrictWorkbook book = fuzz::ReadWorkbookStrictly(path());
        EXPECT_EQ(book.problem, QString());
        EXPECT_TRUE(book.parts.contains(u"xl/worksheets/sheet1.xml"_s))
            << book.parts.join(u' ').toStdString();
        EXPECT_EQ(book.rows, expected);
        // A second reader, whose parser is as strict, reads the same texts.
        SheetTexts texts;
        for (const QStringList& row : expected) {
            // QStringList rows convert to optional texts so that the openpyxl read is compared
            // with the same expectation.
            texts.emplace_back(row.begin(), row.end());
        }
        EXPECT_EQ(ReadWorkbook(path()).texts(), texts);
    }
}

TEST_F(SpreadsheetExportTest, ColumnsAreAsWideAsTheirWidestWrittenText) {
    FillList(list, kTwoColumns,
             {{u"a.csv"_s, QString(40, u'x')},
              {u"b.csv"_s, u"short"_s},
              {QString(80, u'y'), QString(120, u'z'), false}});
    // The summary is not checked here; only the widths are.
    WriteResultsWorkbook(list, path(), events);
    const ReadBack book = ReadWorkbook(path());
    // The caption is the widest written text of column A ("Source Filename", 15), the
    // 40 x of column B; the unchecked row is not on the sheet and does not count.
    ASSERT_TRUE(book.widths.contains(u"A"_s));
    ASSERT_TRUE(book.widths.contains(u"B"_s));
    // Each bound accepts any width from the widest text's length up to five more.
    EXPECT_GE(book.widths[u"A"_s], 15);
    EXPECT_LT(book.widths[u"A"_s], 20);
    EXPECT_GE(book.widths[u"B"_s], 40);
    EXPECT_LT(book.widths[u"B"_s], 45);
}

TEST_F(SpreadsheetExportTest, RowsBelowTheSheetsLastRowAreCountedNotWritten) {
    // A sheet of 4 rows: the caption and list rows 1 to 3. Rows 4 and 6 are checked and
    // left out; row 5 is unchecked and would have been empty anyway.
    FillList(
        list, kOneColumn,
        {{u"r1"_s}, {u"r2"_s}, {u"r3"_s}, {u"r4"_s}, {u"r5"_s, std::nullopt, false}, {u"r6"_s}});
    // The last argument is the sheet's row limit, caption row included.
    const WorkbookSummary summary = WriteResultsWorkbook(list, path(), events, 4);
    // Only checked rows past the limit count: rows 4 and 6, not the unchecked row 5.
    EXPECT_EQ(summary.rowsLeftOut, 2);
    EXPECT_EQ(ReadWorkbook(path()).texts(),
              SheetTexts({{u"Results"_s}, {u"r1"_s}, {u"r2"_s}, {u"r3"_s}}));
}

// Each case is one result row; kept counts UTF-16 units of the input that must survive, while the
// limit applies to characters as stored after escaping.
TEST_F(SpreadsheetExportTest, ACellLongerThanASheetCellHoldsIsShortenedAndCounted) {
    struct LongCase {
        const char* name;
        QString text;
        qsizetype kept;  // UTF-16 units of the text that reach the cell
    };
    const qsizetype limit = kCellCharacterLimit;
    const LongCase cases[] = {
        {"exactly the limit", QString(limit, u'a'), limit},
        {"over the limit", QString(limit + 10, u'x'), limit},
        {"a character of two units straddling the limit is dropped whole",
         QString(limit - 1, u'y') + u"\U0001F600tail"_s, limit - 1},
        // "_x0041_" is stored as "_x005F_x0041_", which must fit in the cell as well; without
        // its last underscore it is stored as it is.
        {"an encoded-looking text at the end", QString(limit - 7, u'w') + u"_x0041_"_s, limit - 1},
        // Each "_x0041" but the last is stored as "_x005F_x0041": 16,386 units are stored as
        // 16,386 + 6 * 2,730 = 32,766 characters, one more unit would make 32,773.
        {"a long run of \"_x0041\"", u"_x0041"_s.repeated(6000), 16386},
        // Each whole "_x0041_" is stored as "_x005F_x0041_": 17,646 units are 2,520 of them
        // and "_x0041", stored as 17,646 + 6 * 2,520 = 32,766 characters.
        {"a long run of \"_x0041_\"", u"_x0041_"_s.repeated(6000).first(36000), 17646},
        // 2,520 of them are stored as 2,520 * 13 = 32,760 characters.
        {"encoded-looking texts that fit stay whole", u"_x0041_"_s.repeated(2520), 2520 * 7},
        {"every \"=\" of a long text stays", u"a"_s + QString(limit + 4, u'='), limit},
        // A character XML cannot hold is stored as "_xHHHH_", seven characters.
        {"an escaped character that fits", QString(limit - 7, u'a') + u"\uFFFF"_s, limit - 6},
        {"an escaped character that would pass the limit is left out whole",
         QString(limit - 6, u'a') + u"\uFFFF"_s, limit - 6},
        {"a long run of U+FFFF", QString(6000, QChar(0xFFFF)), limit / 7},
        {"a long run of NUL", QString(6000, QChar(0)), limit / 7},
        {"a lone surrogate at the limit", QString(limit - 6, u'b') + LoneHigh(), limit - 6},
        // Each "_x0041" before U+FFFF is stored as "_x005F_x0041_xFFFF_", 19 characters:
        // 1,724 of them and one more "_x0041" are 32,762, the next U+FFFF would make 32,775.
        {"a long run of \"_x0041\" and U+FFFF", u"_x0041\uFFFF"_s.repeated(3000), 1724 * 7 + 6},
    };
    // All cases go into one two-column table, so a single write covers them.
    std::vector<TableRow> rows;
    for (const LongCase& c : cases) {
        rows.push_back({u"f.csv"_s, c.text});
    }
    FillList(list, kTwoColumns, rows);
    const WorkbookSummary summary = WriteResultsWorkbook(list, path(), events);
    // Eleven of the fourteen cases are shortened; the one exactly at the limit, the 2,520 whole
    // "_x0041_" texts and the escaped character that fits are not.
    EXPECT_EQ(summary.cellsShortened, 11);
    const SheetTexts texts = ReadWorkbook(path()).texts();
    // The caption row comes first, so case i is sheet row i + 1.
    ASSERT_EQ(texts.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(texts[i + 1].size(), 2u);
        // An empty cell reads as an empty text, of length zero.
        EXPECT_EQ(texts[i + 1][1].value_or(QString()).size(), cases[i].kept);
        // The cell must be exactly the start of the input, so shortening never alters what it
        // keeps.
        EXPECT_TRUE(texts[i + 1][1] == cases[i].text.first(cases[i].kept));
    }
}

// Runs the whole command: the list, the fake platform for dialogs and error reports, and the fake
// application that is asked to open the workbook.
class SpreadsheetCommandTest : public SpreadsheetExportTest {
protected:
    // The options are the sheet's row limit and the folder the workbook is written to.
    void exportResults(qsizetype sheetRowLimit = kSheetRowLimit) {
        ExportResultsToSpreadsheet(list, fake.platform, application,
                                   {sheetRowLimit, folder.path()});
    }
    // Hidden files are listed too, so a leftover temporary file would be seen.
    QStringList filesInFolder() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    }

    testing::FakePlatform fake;
    testing::FakeSpreadsheetApplication application;
};

TEST_F(SpreadsheetCommandTest, OpensANewWorkbookInTheFolderAndSaysNothing) {
    FillList(list, kOneColumn, {{u"a"_s}});
    exportResults();
    // Two exports of the same table must open two different files.
    exportResults();
    ASSERT_EQ(application.opened.size(), 2);
    EXPECT_NE(application.opened[0], application.opened[1]);
    for (const QString& opened : application.opened) {
        // Each opened workbook lies directly in the given folder.
        EXPECT_EQ(QFileInfo(opened).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        EXPECT_TRUE(opened.endsWith(u".xlsx"_s));
        EXPECT_EQ(ReadWorkbook(opened).texts(), SheetTexts({{u"Results"_s}, {u"a"_s}}));
    }
    // A complete export that fits shows no dialog at all.
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

TEST_F(SpreadsheetCommandTest, SaysOnceHowManyResultsDidNotFit) {
    std::vector<TableRow> rows;
    for (int i = 1; i <= 10; ++i) {
        // Row 9 is unchecked; every second-column text is "=x".
        rows.push_back({QString::number(i), u"=x"_s, i != 9});
    }
    FillList(list, kTwoColumns, rows);
    // A limit of 5 leaves room for the caption and rows 1 to 4; of rows 5 to 10, all but the
    // unchecked row 9 are counted, which makes five left out.
    exportResults(5);
    ASSERT_EQ(application.opened.size(), 1);
    EXPECT_EQ(ReadWorkbook(application.opened[0]).rows.size(), 5u);
    EXPECT_EQ(
        fake.dialogs.messageTexts(),
        QStringList({u"A worksheet holds at most 5 rows, so the last 5 results were left out."_s}));
    EXPECT_TRUE(fake.errors.reports.empty());
}

TEST_F(SpreadsheetCommandTest, SaysOnceHowManyResultsWereShortened) {
    // One text a unit over the limit gives a count of 1 and the singular "result".
    FillList(list, kOneColumn, {{QString(kCellCharacterLimit + 1, u'x')}, {u"short"_s}});
    exportResults();
    EXPECT_EQ(
        fake.dialogs.messageTexts(),
        QStringList(
            {u"A worksheet cell holds at most 32767 characters, so 1 result was shortened."_s}));
}

// With no rows nothing is written, opened or said.
TEST_F(SpreadsheetCommandTest, AnEmptyTableCreatesAndOpensNothing) {
    FillList(list, kOneColumn, {});
    exportResults();
    EXPECT_TRUE(application.opened.isEmpty());
    EXPECT_TRUE(filesInFolder().isEmpty());
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

TEST_F(SpreadsheetCommandTest, FailuresLeaveNoWorkbookBehind) {
    FillList(list, kOneColumn, {{u"a"_s}, {u"b"_s}, {u"c"_s}});
    fake.platform.events.yield();  // publish the rows before the export watches the table
    // Counting starts again, so the third yield counted happens during the export.
    fake.events.count = 0;
    fake.events.onYield = [&](int count) {
        // Removing a row part-way through changes the table the export is reading, which must make
        // it throw Failure.
        if (count == 3) {
            list.removeRowAt(2);
        }
    };
    EXPECT_THROW(exportResults(), Failure);
    fake.events.onYield = nullptr;
    // The partly written workbook is removed and never opened.
    EXPECT_TRUE(application.opened.isEmpty());
    EXPECT_TRUE(filesInFolder().isEmpty());

    // A folder that does not exist is also a Failure, and nothing is opened.
    EXPECT_THROW(ExportResultsToSpreadsheet(list, fake.platform, application,
                                            {kSheetRowLimit, folder.filePath(u"missing"_s)}),
                 Failure);
    EXPECT_TRUE(application.opened.isEmpty());
}

TEST_F(SpreadsheetCommandTest, AProgramThatCannotOpenTheWorkbookIsAFailure) {
    FillList(list, kOneColumn, {{u"a"_s}});
    // The fake application is told to refuse opening the file.
    application.opens = false;
    try {
        exportResults();
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        // The failure's description includes the workbook's path.
        EXPECT_TRUE(failure.description().contains(u".xlsx"_s));
    }
    // The open was still attempted once.
    EXPECT_EQ(application.opened.size(), 1);
}

}  // namespace
}  // namespace tallowin
