/*
 * Tests for saving a result list as CSV with SaveResultsAsCsv. Each file written is read back by
 * Python's strict csv reader, run through QProcess, and must give the expected fields, with and
 * without a byte-order mark. Exact-byte checks fix the quoting and the CR LF line ends, and
 * AppendCsvRow must give the same line for one row. RecordingProgress captures the values and
 * captions sent to the progress bar. The failure cases stop the save, fill a fake disk, or remove
 * rows partway through. Each must leave the old file byte for byte, with no stray file beside it,
 * and report at most one error with its location and line.
 */
#include "results/csvexport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <functional>

#include "support/fakefilesystem.h"
#include "support/fakes.h"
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

// A CSV file as an independent reader (Python's csv module, strict about quotes) sees it.
struct CsvReadBack {
    // byteOrderMark tells whether the file began with the three UTF-8 mark bytes. rows are parsed
    // after those bytes are removed.
    bool byteOrderMark = false;
    QList<QStringList> rows;
};

// newline="" keeps CR and LF inside quoted fields as data. strict=True makes a stray quote raise
// an error. Bad UTF-8 also raises, which gives a nonzero exit.
const char kCsvReaderScript[] = R"(
import csv, io, json, sys
data = open(sys.argv[1], "rb").read()
mark = data.startswith(b"\xef\xbb\xbf")
text = data[3:].decode("utf-8") if mark else data.decode("utf-8")
rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
print(json.dumps({"mark": mark, "rows": rows}))
)";

// A reader that fails or takes over 60 seconds adds a non-fatal failure. The empty result it
// returns then fails the comparisons that follow.
CsvReadBack ReadCsv(const QString& path) {
    QProcess reader;
    reader.start(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromUtf8(kCsvReaderScript), path});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        ADD_FAILURE() << "the CSV reader failed: " << reader.readAllStandardError().toStdString();
        return {};
    }
    // A missing key reads as false or as an empty array, so bad output also shows up as a
    // mismatch.
    const QJsonObject json = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    CsvReadBack file;
    file.byteOrderMark = json[u"mark"_s].toBool();
    for (const QJsonValue& row : json[u"rows"_s].toArray()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray()) {
            fields.append(field.toString());
        }
        file.rows.append(fields);
    }
    return file;
}

class CsvExportTest : public ::testing::Test {
protected:
    // The fixture's list, error recorder and yield counter are passed every time. By default the
    // file gets a mark and there is no progress display or operation.
    bool save(const QString& path, bool byteOrderMark = true, ProgressDisplay* progress = nullptr,
              const LongOperation* operation = nullptr) {
        return SaveResultsAsCsv(list, path, byteOrderMark, progress, errors, events, operation);
    }

    RowList list;
    testing::RecordingErrorReporter errors;
    testing::CountingYield events;
    TempFolder folder;
};

// These are the captions the table is filled with. The CSV header for two columns is
// "Source","Results", as the expected rows show.
const QStringList kOneColumn = {u"Results"_s};
const QStringList kTwoColumns = {u"Source Filename"_s, u"Extraction Results"_s};

struct ReadBackCase {
    const char* name;
    std::function<void(RowList&)> fill;
    QList<QStringList> expected;  // header and rows, as the reader sees them
};

// Each layout written with and without a byte-order mark reads back field by field.
TEST_F(CsvExportTest, EveryLayoutReadsBackFieldByField) {
    const QStringList names = {u"id"_s, u"name"_s, u"note"_s};
    // In the first case an unchecked row is skipped. Record "5" has only one field, so its missing
    // fields read back as empty. CR, LF and lone CR inside fields survive.
    const ReadBackCase cases[] = {
        {"records: commas, quotes, line breaks, other scripts, empty and missing fields",
         [&](RowList& l) {
             FillRecords(l, names, false,
                         {{{u"1"_s, u"Ann"_s, u"plain"_s}},
                          {{u"2"_s, u"Smith, John"_s, u"says \"hi\""_s}},
                          {{u"3"_s, u"two\nlines"_s, u"cr\r\nlf and \r alone"_s}},
                          {{u"4"_s, u"Gr\u00FC\u00DFe \u65E5\u672C \U0001F600"_s, u""_s}},
                          {{u"5"_s}},
                          {{u""_s, u""_s, u""_s}},
                          {{u"6"_s, u"unchecked"_s, u"x"_s}, u"/data/a.csv"_s, false},
                          {{u" padded "_s, u"\"quoted\""_s, u",,"_s}}});
         },
         {names,
          {u"1"_s, u"Ann"_s, u"plain"_s},
          {u"2"_s, u"Smith, John"_s, u"says \"hi\""_s},
          {u"3"_s, u"two\nlines"_s, u"cr\r\nlf and \r alone"_s},
          {u"4"_s, u"Gr\u00FC\u00DFe \u65E5\u672C \U0001F600"_s, u""_s},
          {u"5"_s, u""_s, u""_s},
          {u""_s, u""_s, u""_s},
          {u" padded "_s, u"\"quoted\""_s, u",,"_s}}},
        {"records with their source filename last",
         [](RowList& l) {
             // A source column is added last under the header "Source". A short record still gets
             // an empty middle field.
             FillRecords(l, {u"a"_s, u"b, c"_s}, true,
                         {{{u"x,y"_s, u"1"_s}, u"/d/one,two.csv"_s},
                          {{u"z"_s}, u"/d/\u00E9t\u00E9.csv"_s}});
         },
         {{u"a"_s, u"b, c"_s, u"Source"_s},
          {u"x,y"_s, u"1"_s, u"/d/one,two.csv"_s},
          {u"z"_s, u""_s, u"/d/\u00E9t\u00E9.csv"_s}}},
        {"one field column: an empty field is not an empty line",
         [](RowList& l) {
             // Python's reader gives a bare empty line as no fields at all. Expecting {""} means
             // the writer must write the empty field in a form the reader sees as one field.
             FillRecords(l, {u"only"_s}, false, {{{u"a"_s}}, {{u""_s}}, {{u"b"_s}}});
         },
         {{u"only"_s}, {u"a"_s}, {u""_s}, {u"b"_s}}},
        {"records without rows give the header alone",
         [](RowList& l) {
             FillRecords(l, {u"p"_s, u"q"_s}, true, {});
         },
         {{u"p"_s, u"q"_s, u"Source"_s}}},
        {"the one-column table",
         [](RowList& l) {
             FillList(l, kOneColumn,
                      {{u"a, b"_s}, {u""_s}, {u"skipped"_s, std::nullopt, false}, {u"\"q\""_s}});
         },
         {{u"Results"_s}, {u"a, b"_s}, {u""_s}, {u"\"q\""_s}}},
        {"the two-column table",
         [](RowList& l) {
             FillList(
                 l, kTwoColumns,
                 {{u"/d/a.csv"_s, u"x,1"_s}, {u"/d/b.csv"_s, u""_s}, {u""_s, u"line\nbreak"_s}});
         },
         {{u"Source"_s, u"Results"_s},
          {u"/d/a.csv"_s, u"x,1"_s},
          {u"/d/b.csv"_s, u""_s},
          {u""_s, u"line\nbreak"_s}}},
    };
    for (const ReadBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.fill(list);
        const QString marked = folder.filePath(u"marked.csv"_s);
        const QString plain = folder.filePath(u"plain.csv"_s);
        ASSERT_TRUE(save(marked, true));
        ASSERT_TRUE(save(plain, false));
        const CsvReadBack withMark = ReadCsv(marked);
        const CsvReadBack withoutMark = ReadCsv(plain);
        EXPECT_TRUE(withMark.byteOrderMark);
        EXPECT_FALSE(withoutMark.byteOrderMark);
        EXPECT_EQ(withMark.rows, c.expected);
        EXPECT_EQ(withoutMark.rows, c.expected);
        // The two files differ only by the three mark bytes in front.
        EXPECT_EQ(testing::ReadAll(marked), "\xEF\xBB\xBF" + testing::ReadAll(plain));
        // CsvHeaderNames must agree with the header line that was actually written.
        EXPECT_EQ(CsvHeaderNames(list), c.expected.first());
    }
    EXPECT_TRUE(errors.reports.empty());
}

// Quotes only where a field needs them, CR LF after every line, UTF-8.
TEST_F(CsvExportTest, QuotesOnlyWhereNeededAndEndsEveryLineWithCrLf) {
    // Quotes appear only for commas, double quotes, LF and CR, and an inner quote is doubled.
    // Tabs, semicolons, apostrophes and spaces stay bare. "é" is written as its UTF-8 bytes, and a
    // missing field gives an empty field between commas.
    FillRecords(list, {u"plain"_s, u"has,comma"_s}, true,
                {{{u"a b"_s, u"1,5"_s}, u"/d/x.csv"_s},
                 {{u"say \"x\""_s, u"l1\nl2"_s}, u"/d/y.csv"_s},
                 {{u"cr\rhere"_s, u"\u00E9"_s}, u"/d/z.csv"_s},
                 {{u"'single' ;tab\t"_s}, u"/d/w.csv"_s}});
    const QString path = folder.filePath(u"out.csv"_s);
    ASSERT_TRUE(save(path, false));
    EXPECT_EQ(testing::ReadAll(path),
              "plain,\"has,comma\",Source\r\n"
              "a b,\"1,5\",/d/x.csv\r\n"
              "\"say \"\"x\"\"\",\"l1\nl2\",/d/y.csv\r\n"
              "\"cr\rhere\",\xC3\xA9,/d/z.csv\r\n"
              "'single' ;tab\t,,/d/w.csv\r\n");

    // The line of one row, as the command line writes it, appended to what is there.
    QString out = u"before\r\n"_s;
    // AppendCsvRow takes a row index and adds that row's CSV line, with its CR LF, to the string.
    // It leaves the existing text in place.
    AppendCsvRow(out, list, 1);
    EXPECT_EQ(out, u"before\r\n\"say \"\"x\"\"\",\"l1\nl2\",/d/y.csv\r\n"_s);
}

// Every value and caption the export gave the bar, in order.
class RecordingProgress final : public ProgressDisplay {
public:
    void setProgressValue(double percent) override { values.push_back(percent); }
    void setProgressText(const QString& caption) override { captions.append(caption); }
    std::vector<double> values;
    QStringList captions;
};

// The unchecked row is skipped. After "Done." the bar returns to 0 and to its "Progress Bar"
// caption.
TEST_F(CsvExportTest, TheBarRunsAsForTheTextExport) {
    FillList(list, kOneColumn, {{u"a"_s}, {u"b"_s, std::nullopt, false}, {u"c"_s}, {u"d"_s}});
    RecordingProgress progress;
    ASSERT_TRUE(save(folder.filePath(u"out.csv"_s), true, &progress));
    EXPECT_EQ(progress.values, std::vector<double>({1, 10, 20, 25, 75, 100, 100, 0}));
    EXPECT_EQ(progress.captions,
              QStringList({u"Writing file: out.csv"_s, u"Writing file: out.csv"_s,
                           u"Writing file: out.csv"_s, u"Done."_s, u"Progress Bar"_s}));
}

// A save that fails, is stopped, or finds the table changed by another command leaves the
// file that was there as it was, and nothing beside it.
TEST_F(CsvExportTest, AFailedOrStoppedSaveLeavesTheOldFile) {
    // atYield runs at the 30th yield. diskFullAfter makes the fake disk full after that many
    // bytes. reportedLine is the line number expected in the one error report.
    struct FailCase {
        const char* name;
        std::function<void(RowList&, LongOperations&)> atYield;  // at yield 30
        qint64 diskFullAfter;                                    // bytes, -1 for never
        int reportedLine;                                        // 0 for no report
        QString reported;
    };
    const QString path = folder.filePath(u"out.csv"_s);
    const FailCase cases[] = {
        {"stopped",
         [](RowList&, LongOperations& operations) { operations.requestStop(); },
         -1,
         0,
         {}},
        {"the disk fills", nullptr, 4096, 116,
         u"Cannot write to the file "_s + path + u": No space left on device"_s},
        {"rows removed meanwhile", [](RowList& l, LongOperations&) { l.removeRowAt(0); }, -1, 112,
         u"The results changed while they were being saved"_s},
    };
    const QByteArray old = "the file that was there\r\n";
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RecordRow> rows;
        // The table gets many rows so that yield 30 and the 4096-byte limit both fall in the
        // middle of the save.
        for (int i = 0; i < 12000; ++i) {
            rows.push_back({{QString::number(i), u"a field, quoted"_s, u"another field"_s}});
        }
        FillRecords(list, {u"n"_s, u"a"_s, u"b"_s}, false, rows);
        folder.write(u"out.csv"_s, old);
        // The fixture's recorder and counter carry over between cases, so they are reset here.
        errors.reports.clear();
        LongOperations operations;
        // The save gets this operation, so a requestStop on operations reaches it.
        const LongOperation operation(operations);
        events.count = 0;
        events.onYield = [&](int count) {
            if (count == 30 && c.atYield) {
                c.atYield(list, operations);
            }
        };
        RecordingProgress progress;
        testing::FakeFileSystem files;
        if (c.diskFullAfter >= 0) {
            files.fillDiskAfter(folder.path(), c.diskFullAfter);
        }
        {
            // The fake file system is installed only for the duration of this save.
            const FileSystemOverride installed(files);
            EXPECT_FALSE(save(path, true, &progress, &operation));
        }
        // The hook refers to this case and its local operations, so it is removed before they go
        // out of scope.
        events.onYield = nullptr;
        if (c.reportedLine == 0) {
            EXPECT_TRUE(errors.reports.empty());
        } else {
            ASSERT_EQ(errors.reports.size(), 1u);
            EXPECT_EQ(errors.reports[0].location, u"Main.SaveResultsAsCsv"_s);
            EXPECT_EQ(errors.reports[0].line, c.reportedLine);
            EXPECT_EQ(errors.reports[0].description, c.reported);
        }
        EXPECT_EQ(testing::ReadAll(path), old);
        // Hidden files are listed too, so a leftover temporary file would fail this check.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({u"out.csv"_s}));
        EXPECT_FALSE(progress.captions.contains(u"Done."_s));
        // Even a failed save puts the bar's caption back.
        EXPECT_EQ(progress.captions.back(), u"Progress Bar"_s);
    }
}

TEST_F(CsvExportTest, AFileThatCannotBeCreatedIsReportedOnce) {
    FillList(list, kOneColumn, {{u"a"_s}});
    const QString path = folder.filePath(u"missing/out.csv"_s);
    EXPECT_FALSE(save(path));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].location, u"Main.SaveResultsAsCsv"_s);
    EXPECT_EQ(errors.reports[0].line, 106);
    EXPECT_TRUE(errors.reports[0].description.contains(path));
}

}  // namespace
}  // namespace tallowin
