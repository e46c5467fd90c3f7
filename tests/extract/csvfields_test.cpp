// Records of CSV inputs through the engine: the run's columns, each record's fields, the
// header taken once, the search in one column, and records counted by number.

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include "extract/commandtable.h"
#include "support/extractionfixture.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::ExtractionTest;

// Every row of the table as its cells joined by '|'.
QStringList Cells(const RowList& table) {
    // Cells are read by index up to columnTotal, so a row shorter than the table shows empty cells
    // between the bars.
    QStringList rows;
    for (qsizetype i = 0; i < table.size(); ++i) {
        QStringList cells;
        for (int k = 0; k < table.columnTotal(); ++k) {
            cells.append(table.cellText(i, k));
        }
        rows.append(cells.join(u'|'));
    }
    return rows;
}

// Writes the byte-order mark so the reader can tell the encoding from the file's start.
QByteArray Utf16LE(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

// columns are the expected captions, rows each record's fields joined by '|', problems the number
// of error reports expected.
struct RecordCase {
    const char* name;
    QByteArray bytes;
    QStringList columns;
    QStringList rows;
    qsizetype problems = 0;
};

class RecordCases : public ExtractionTest, public ::testing::WithParamInterface<RecordCase> {};

// Each file read as records gives the same table with any block size, which puts block edges
// inside quotes, line ends and characters.
TEST_P(RecordCases, GiveTheirFieldsInColumns) {
    const RecordCase& c = GetParam();
    addFile(u"a.csv"_s, c.bytes);
    // All with fields on: every record, split into columns.
    described.command = Command::All;
    described.fields = true;
    // Size 1 splits every byte and 5 puts edges inside quotes and CR LF pairs. The reports are
    // cleared per size so each count belongs to one run.
    for (const qsizetype blockBytes : {qsizetype(0), qsizetype(1), qsizetype(5), qsizetype(64)}) {
        fake.errors.reports.clear();
        ExtractionContext context = this->context(nullptr, blockBytes);
        Extract(context, u"Form1.PushButton1_Click"_s);
        EXPECT_EQ(host.captions(), c.columns) << c.name << " blocks " << blockBytes;
        EXPECT_EQ(Cells(host.results), c.rows) << c.name << " blocks " << blockBytes;
        EXPECT_EQ(qsizetype(fake.errors.reports.size()), c.problems) << c.name;
    }
}

// The header's separator decides the split: with "a;b" the record "1,5;2" gives "1,5" and "2".
// Extra fields get "Field n" captions, an empty first record means no header, a short record
// leaves later cells empty, an open quote runs to the end with one report, and a header alone
// gives columns but no rows.
INSTANTIATE_TEST_SUITE_P(
    Files, RecordCases,
    ::testing::Values(
        RecordCase{
            "plain LF", "id,name\n1,Ann\n2,Bob\n", {u"id"_s, u"name"_s}, {u"1|Ann"_s, u"2|Bob"_s}},
        RecordCase{"CR LF",
                   "id,name\r\n1,Ann\r\n2,Bob\r\n",
                   {u"id"_s, u"name"_s},
                   {u"1|Ann"_s, u"2|Bob"_s}},
        RecordCase{"CR", "id,name\r1,Ann\r2,Bob", {u"id"_s, u"name"_s}, {u"1|Ann"_s, u"2|Bob"_s}},
        RecordCase{"quotes and doubled quotes",
                   "id,note\n1,\"a, b\"\n2,\"say \"\"hi\"\"\"\n3,plain \"x\"\n",
                   {u"id"_s, u"note"_s},
                   {u"1|a, b"_s, u"2|say \"hi\""_s, u"3|plain \"x\""_s}},
        RecordCase{"line breaks inside quotes",
                   "id,note\r\n1,\"two\r\nlines\"\r\n2,\"\"\r\n",
                   {u"id"_s, u"note"_s},
                   {u"1|two\nlines"_s, u"2|"_s}},
        RecordCase{
            "empty fields", "a,b,c\n,,\n1,,3\n", {u"a"_s, u"b"_s, u"c"_s}, {u"||"_s, u"1||3"_s}},
        RecordCase{"semicolon", "a;b\n1,5;2\n", {u"a"_s, u"b"_s}, {u"1,5|2"_s}},
        RecordCase{"tab", "a\tb\n1\t2\n", {u"a"_s, u"b"_s}, {u"1|2"_s}},
        RecordCase{"bar", "a|b\n1|2\n", {u"a"_s, u"b"_s}, {u"1|2"_s}},
        RecordCase{"byte-order mark before the header",
                   "\xEF\xBB\xBFid,city\n1,Zürich\n",
                   {u"id"_s, u"city"_s},
                   {u"1|Zürich"_s}},
        RecordCase{"UTF-16",
                   Utf16LE(u"id;city\r\n1;Łódź\r\n2;\"a;b\"\r\n"_s),
                   {u"id"_s, u"city"_s},
                   {u"1|Łódź"_s, u"2|a;b"_s}},
        RecordCase{"fields beyond the header",
                   "a,b\n1,2,3,4\n",
                   {u"a"_s, u"b"_s, u"Field 3"_s, u"Field 4"_s},
                   {u"1|2|3|4"_s}},
        RecordCase{"an empty first record: no header",
                   "\n1,2\n3\n",
                   {u"Field 1"_s, u"Field 2"_s},
                   {u"1|2"_s, u"3|"_s}},
        RecordCase{
            "an empty header name", "a,,c\n1,2,3\n", {u"a"_s, u"Field 2"_s, u"c"_s}, {u"1|2|3"_s}},
        RecordCase{"a quote left open at the end",
                   "id,note\n1,\"open\n2,x\n",
                   {u"id"_s, u"note"_s},
                   {u"1|open\n2,x"_s},
                   1},
        RecordCase{"a header only", "id,name\n", {u"id"_s, u"name"_s}, {}}),
    [](const ::testing::TestParamInfo<RecordCase>& info) {
        // Test names allow only letters, digits and underscores, so the rest become '_': "CR LF"
        // becomes "CR_LF".
        QString name = QString::fromUtf8(info.param.name);
        for (QChar& c : name) {
            if (!c.isLetterOrNumber()) {
                c = u'_';
            }
        }
        return name.toStdString();
    });

TEST_F(ExtractionTest, AnOpenQuoteIsReportedNamingTheFileAndLine) {
    const QString path = addFile(u"a.csv"_s, "id,note\n1,x\n2,\"open\n3,y\n");
    described.fields = true;
    ExtractionContext context = this->context();
    Extract(context, u"Form1.PushButton1_Click"_s);
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_TRUE(fake.errors.reports[0].description.contains(u"line 3 of "_s + path))
        << fake.errors.reports[0].description.toStdString();
}

// Files stacked: the same header gives one set of columns, a reordered one lines up by name,
// and a new column is added after the others; earlier records leave it empty.
TEST_F(ExtractionTest, StackedFilesLineUpByHeaderName) {
    // 3.csv uses ';' and reversed order yet lines up by name; 4.csv adds "country" after "name",
    // before the source column.
    addFile(u"1.csv"_s, "id,name\n1,Ann\n");
    addFile(u"2.csv"_s, "id,name\n2,Bob\n");
    addFile(u"3.csv"_s, "name;id\nCid;3\n");
    addFile(u"4.csv"_s, "id,country,name\n4,DE,Dan\n");
    described.fields = true;
    described.showSourceFilename = true;
    ExtractionContext context = this->context();
    Extract(context, u"Form1.PushButton1_Click"_s);
    EXPECT_EQ(host.captions(),
              (QStringList{u"id"_s, u"name"_s, u"country"_s, kSourceFilenameCaption}));
    QStringList rows = Cells(host.results);
    for (QString& row : rows) {
        // Keeps the first three cells, dropping the source path in the fourth, so earlier files
        // show an empty country as "1|Ann|".
        row = row.section(u'|', 0, 2);  // the source path aside
    }
    EXPECT_EQ(rows, (QStringList{u"1|Ann|"_s, u"2|Bob|"_s, u"3|Cid|"_s, u"4|Dan|DE"_s}));
    // Cell (3,3) is the fourth row's source column.
    EXPECT_TRUE(host.results.cellText(3, 3).endsWith(u"4.csv"_s));
}

// Duplicates are judged on the record as its fields read, whatever quoting or order of
// columns the file used.
TEST_F(ExtractionTest, DuplicateRecordsAreJudgedByTheirFields) {
    // "\"1\",\"Ann\"" reads as 1 and Ann, a duplicate; so is 2.csv's "Ann;1" once lined up by name
    // as id 1, name Ann. Only Bob is new.
    addFile(u"1.csv"_s, "id,name\n1,Ann\n\"1\",\"Ann\"\n");
    addFile(u"2.csv"_s, "name;id\nAnn;1\nBob;2\n");
    described.fields = true;
    described.removeDuplicates = true;
    ExtractionContext context = this->context();
    Extract(context, u"Form1.PushButton1_Click"_s);
    EXPECT_EQ(Cells(host.results), (QStringList{u"1|Ann"_s, u"2|Bob"_s}));
}

struct ColumnSearchCase {
    Command command;
    QString column;
    QStringList rows;
};

class ColumnSearch : public ExtractionTest,
                     public ::testing::WithParamInterface<ColumnSearchCase> {};

// "DE" in the country column only, or anywhere in the record.
TEST_P(ColumnSearch, TestsTheFieldOfTheColumnOrTheWholeRecord) {
    const ColumnSearchCase& c = GetParam();
    // "de" occurs ignoring case in Delia's name, in DE, and in the quoted "Bo, de", whose comma
    // stays inside one field.
    addFile(u"a.csv"_s, "name,country\nDelia,FR\nAnn,DE\n\"Bo, de\",SE\n");
    described.command = c.command;
    described.fields = true;
    described.column = c.column;
    described.text = u"de"_s;
    described.items = {u"de"_s};
    ExtractionContext context = this->context();
    Extract(context, u"Form1.PushButton1_Click"_s);
    EXPECT_EQ(Cells(host.results), c.rows) << EntryOf(c.command).name.toStdString();
}

// Only DE holds "de" in the country column, while all three records hold it somewhere, so not
// containing anywhere gives none. Searching the name column finds Delia and "Bo, de".
INSTANTIATE_TEST_SUITE_P(
    Commands, ColumnSearch,
    ::testing::Values(
        ColumnSearchCase{Command::Containing, u"country"_s, {u"Ann|DE"_s}},
        ColumnSearchCase{Command::Containing, {}, {u"Delia|FR"_s, u"Ann|DE"_s, u"Bo, de|SE"_s}},
        ColumnSearchCase{Command::NotContaining, u"country"_s, {u"Delia|FR"_s, u"Bo, de|SE"_s}},
        ColumnSearchCase{Command::NotContaining, {}, {}},
        ColumnSearchCase{Command::TextSet, u"country"_s, {u"Ann|DE"_s}},
        ColumnSearchCase{Command::TextSet, u"name"_s, {u"Delia|FR"_s, u"Bo, de|SE"_s}}));

// The column is checked against the header before any rows are given; the refusal dialog lists the
// header's columns in order.
TEST_F(ExtractionTest, AnUnknownColumnIsRefusedNamingTheColumnsThatExist) {
    const QString path = addFile(u"a.csv"_s, "name,country\nAnn,DE\n");
    described.command = Command::Containing;
    described.fields = true;
    described.column = u"land"_s;
    described.text = u"de"_s;
    ExtractionContext context = this->context();
    Extract(context, u"Form1.PushButton13_Click"_s);
    EXPECT_EQ(host.results.size(), 0);
    ASSERT_FALSE(fake.dialogs.shown.empty());
    EXPECT_EQ(fake.dialogs.shown.back().text, u"No column \"land\" in the header of "_s + path +
                                                  u"; its columns are: name, country."_s);
}

// 2.csv lacks the column and is reported once by path; 3.csv has it first and is still matched by
// name.
TEST_F(ExtractionTest, AFileLackingTheSearchedColumnIsReportedAndTheRunGoesOn) {
    addFile(u"1.csv"_s, "name,country\nAnn,DE\n");
    const QString second = addFile(u"2.csv"_s, "name\nDee\n");
    addFile(u"3.csv"_s, "country,name\nDE,Eve\n");
    described.command = Command::Containing;
    described.fields = true;
    described.column = u"country"_s;
    described.text = u"de"_s;
    ExtractionContext context = this->context();
    Extract(context, u"Form1.PushButton13_Click"_s);
    EXPECT_EQ(Cells(host.results), (QStringList{u"Ann|DE"_s, u"Eve|DE"_s}));
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_TRUE(fake.errors.reports[0].description.contains(second));
}

// By number counts records, the header being record 1: a record over two lines is one.
TEST_F(ExtractionTest, NumbersCountRecords) {
    // With the header as record 1, a.csv's record 3 is "2,x" and record 2 spans two lines. Numbers
    // 3,1,2 give "2,x", nothing for the header, then the two-line record. In b.csv record 3 is
    // missing and record 2 lines up as id 9, note z.
    addFile(u"a.csv"_s, "id,note\n1,\"two\nlines\"\n2,x\n3,y\n");
    addFile(u"b.csv"_s, "note,id\nz,9\n");
    described.command = Command::Numbers;
    described.fields = true;
    described.numbers = u"3,1,2"_s;
    ExtractionContext context = this->context();
    Extract(context, u"Form1.PushButton16_Click"_s);
    EXPECT_EQ(Cells(host.results), (QStringList{u"2|x"_s, u"1|two\nlines"_s, u"9|z"_s}));
}

// A record far wider than its header, and one longer than the blocks it is read in (a quoted
// field over many lines and blocks), are each one record with every field kept.
TEST_F(ExtractionTest, WideAndLongRecordsAreWhole) {
    // A header of 2 names and a record of 12000 fields give columns a, b, Field 3 to Field 12000;
    // long.csv then adds id and note, 12002 in all.
    QByteArray wide = "a,b\n";
    for (int k = 0; k < 12000; ++k) {
        wide += (k > 0 ? "," : "") + QByteArray::number(k);
    }
    wide += "\n";
    addFile(u"wide.csv"_s, wide);
    QByteArray longRecord = "id,note\n1,\"";
    // Each line is 1000 x's plus CR LF; inside the quotes CR LF reads as one line-end character,
    // so the note holds 3000 * 1001 characters.
    for (int k = 0; k < 3000; ++k) {
        longRecord += QByteArray(1000, 'x') + "\r\n";
    }
    longRecord += "\"\n2,y\n";
    addFile(u"long.csv"_s, longRecord);
    described.fields = true;
    ExtractionContext context = this->context(nullptr, 4096);
    Extract(context, u"Form1.PushButton1_Click"_s);
    ASSERT_EQ(host.results.columnTotal(), 12000 + 2);
    EXPECT_EQ(host.results.column(12001).caption, u"note"_s);
    EXPECT_EQ(host.results.column(11999).caption, u"Field 12000"_s);
    ASSERT_EQ(host.results.size(), 3);
    EXPECT_EQ(host.results.cellText(0, 11999), u"11999"_s);
    EXPECT_EQ(host.results.cellText(1, 0), QString());  // "a" is the first file's
    EXPECT_EQ(host.results.cellText(1, 12000), u"1"_s);
    EXPECT_EQ(host.results.cellText(1, 12001).size(), 3000 * 1001);
    EXPECT_EQ(host.results.cellText(2, 12001), u"y"_s);
    EXPECT_TRUE(fake.errors.reports.empty());
}

// The marker command does not read records: its table is as without the option.
TEST_F(ExtractionTest, BetweenMarkersIgnoresFields) {
    // With fields on, the marker run still yields the one stretch "a" as a plain row, not a
    // record.
    addFile(u"a.csv"_s, "id,note\n1,<a>\n");
    described.command = Command::Between;
    described.fields = true;
    described.startMarker = u"<"_s;
    described.endMarker = u">"_s;
    ExtractionContext context = this->context();
    Extract(context, u"Form1.Command1_Click"_s);
    EXPECT_FALSE(host.results.holdsRecords());
    EXPECT_EQ(host.results.size(), 1);
}

}  // namespace
}  // namespace tallowin
