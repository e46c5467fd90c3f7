/*
 * Tests the CSV reading and writing helpers. SplitCsvFields splits one record into fields, and
 * DetectCsvDelimiter picks a delimiter from a header line. CsvRecordJoiner joins a file's lines
 * into records while a quoted field is still open, and AppendCsvRecord writes a record, quoting
 * where needed. A round trip writes random records, cuts them into lines, joins them and splits
 * them again. Further tests cover CsvColumnUnion, which merges the headers of several files,
 * number-field checks and NaturalCompare, RowList record columns, and ScanCsvLine.
 */
#include "core/csvrecords.h"
#include "core/rowlist.h"

#include <gtest/gtest.h>

#include <random>

#include "support/qtprinters.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

// One split case: a name used as the test name and in output, the record text, its delimiter, and
// the fields expected.
struct FieldsCase {
    const char* name;
    QString record;
    QChar delimiter;
    QStringList fields;
};

void PrintTo(const FieldsCase& c, std::ostream* out) {
    *out << c.name;
}

class CsvFields : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(CsvFields, AreSplitAsRfc4180ReadsThem) {
    EXPECT_EQ(SplitCsvFields(GetParam().record, GetParam().delimiter), GetParam().fields);
}

// An empty record yields one empty field. A quote inside an unquoted field is kept as a plain
// character, and text after a closing quote joins the field ("\"a\"b" gives ab). An unterminated
// quote takes the rest of the record, and only the given delimiter splits, so a comma stays inside
// a tab-delimited field.
INSTANTIATE_TEST_SUITE_P(
    Records, CsvFields,
    ::testing::Values(
        FieldsCase{"Plain", u"id,name,country"_s, u',', {u"id"_s, u"name"_s, u"country"_s}},
        FieldsCase{"EmptyFields", u",a,,"_s, u',', {QString(), u"a"_s, QString(), QString()}},
        FieldsCase{"EmptyRecord", QString(), u',', {QString()}},
        FieldsCase{"Quoted", u"\"a,b\",c"_s, u',', {u"a,b"_s, u"c"_s}},
        FieldsCase{"DoubledQuotes", u"\"say \"\"hi\"\"\",x"_s, u',', {u"say \"hi\""_s, u"x"_s}},
        FieldsCase{"LineBreakInQuotes", u"\"one\ntwo\",3"_s, u',', {u"one\ntwo"_s, u"3"_s}},
        FieldsCase{"QuoteInsideAnUnquotedField", u"a\"b,c"_s, u',', {u"a\"b"_s, u"c"_s}},
        FieldsCase{"TextAfterTheClosingQuote", u"\"a\"b,c"_s, u',', {u"ab"_s, u"c"_s}},
        FieldsCase{"UnterminatedQuote", u"x,\"open"_s, u',', {u"x"_s, u"open"_s}},
        FieldsCase{"Semicolons", u"a;\"b;c\";d"_s, u';', {u"a"_s, u"b;c"_s, u"d"_s}},
        FieldsCase{"Tabs", u"a\tb,c"_s, u'\t', {u"a"_s, u"b,c"_s}},
        FieldsCase{"Pipes", u"\u00E9|\u6771|"_s, u'|', {u"\u00E9"_s, u"\u6771"_s, QString()}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases count delimiters outside quotes only. A tie that includes the comma goes to the comma,
// a tie without one goes to the delimiter first in the order (';' before tab here), and a header
// with none, or an empty one, gives a comma.
TEST(CsvDelimiter, IsTheOneFoundMostOftenOutsideQuotes) {
    const struct {
        QString header;
        QChar delimiter;
    } cases[] = {
        {u"id,name,country"_s, u','},
        {u"id;name;country"_s, u';'},
        {u"id\tname\tcountry,x"_s, u'\t'},
        {u"id|name|\"a,b,c,d\""_s, u'|'},  // the commas are inside quotes
        {u"a;b,c"_s, u','},                // a tie is a comma
        {u"a;b\tc"_s, u';'},               // a tie without commas: the first in the order
        {u"name"_s, u','},                 // none at all
        {QString(), u','},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectCsvDelimiter(c.header), c.delimiter) << c.header.toStdString();
    }
}

// The records of a file's lines, each with the line it began on.
struct Record {
    QString text;
    // The line the record began on, counted from 1.
    qint64 firstLine;
    bool operator==(const Record&) const = default;
};

void PrintTo(const Record& record, std::ostream* out) {
    *out << record.firstLine << ":" << record.text.toStdString();
}

// addLine returns true and sets the record view when a line completes a record. The view is turned
// into a QString before the next line is added.
std::vector<Record> Records(const QStringList& lines, QChar delimiter, bool* unterminated) {
    CsvRecordJoiner joiner(delimiter);
    std::vector<Record> records;
    QStringView record;
    for (const QString& line : lines) {
        if (joiner.addLine(line, record)) {
            records.push_back({record.toString(), joiner.recordFirstLine()});
        }
    }
    *unterminated = joiner.finish(record);
    if (*unterminated) {
        records.push_back({record.toString(), joiner.recordFirstLine()});
    }
    return records;
}

TEST(CsvRecords, JoinLinesWhileAQuotedFieldIsOpen) {
    // Each case lists the lines of a file, its delimiter, the joined records with their first
    // lines, and whether the file ends inside a quoted field.
    const struct {
        const char* name;
        QStringList lines;
        QChar delimiter;
        std::vector<Record> records;
        bool unterminated;
    } cases[] = {
        {"OneLineEach", {u"a,b"_s, u"c,d"_s}, u',', {{u"a,b"_s, 1}, {u"c,d"_s, 2}}, false},
        {"LineBreakInAField",
         {u"id,note"_s, u"1,\"first"_s, u"second\",x"_s, u"2,y"_s},
         u',',
         {{u"id,note"_s, 1}, {u"1,\"first\nsecond\",x"_s, 2}, {u"2,y"_s, 4}},
         false},
        {"SeveralLineBreaks",
         {u"\"a"_s, QString(), u"b\"\"\""_s, u"z"_s},
         u',',
         {{u"\"a\n\nb\"\"\""_s, 1}, {u"z"_s, 4}},
         false},
        // A doubled quote at a line's end is a quote inside the field: it stays open.
        {"DoubledQuoteAtTheLineEnd",
         {u"\"say \"\""_s, u"hi\"\"\",1"_s},
         u',',
         {{u"\"say \"\"\nhi\"\"\",1"_s, 1}},
         false},
        // A quote inside an unquoted field opens nothing.
        {"QuoteInsideAField",
         {u"5\" disk,1"_s, u"x"_s},
         u',',
         {{u"5\" disk,1"_s, 1}, {u"x"_s, 2}},
         false},
        {"QuoteAfterTheDelimiterOfThisFile",
         {u"a;\"b"_s, u"c\";d"_s},
         u';',
         {{u"a;\"b\nc\";d"_s, 1}},
         false},
        {"UnterminatedAtTheEnd",
         {u"a,b"_s, u"c,\"open"_s, u"still"_s},
         u',',
         {{u"a,b"_s, 1}, {u"c,\"open\nstill"_s, 2}},
         true},
        {"EmptyLines",
         {QString(), u"a"_s, QString()},
         u',',
         {{QString(), 1}, {u"a"_s, 2}, {QString(), 3}},
         false},
    };
    for (const auto& c : cases) {
        bool unterminated = false;
        // The joined records keep the line ends between their lines as LF, as in
        // "1,\"first\nsecond\",x".
        EXPECT_EQ(Records(c.lines, c.delimiter, &unterminated), c.records) << c.name;
        EXPECT_EQ(unterminated, c.unterminated) << c.name;
    }
}

// A field is quoted only when it holds the delimiter, a quote or a line end, with its quotes
// doubled. Empty fields and fields with spaces stay bare, and each record ends with CR LF. With
// ';' as the delimiter, "c,d" needs no quotes.
TEST(CsvWriting, QuotesOnlyWhereNeeded) {
    QString out;
    AppendCsvRecord(
        out, {u"plain"_s, u"a,b"_s, u"say \"hi\""_s, u"two\nlines"_s, QString(), u" spaced "_s});
    AppendCsvRecord(out, {u"a;b"_s, u"c,d"_s}, u';');
    EXPECT_EQ(out,
              u"plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",, spaced \r\n"
              u"\"a;b\";c,d\r\n"_s);
}

// Whatever the fields hold, a record written and read again, joined from its lines where its
// fields hold line ends, gives the same fields.
TEST(CsvWriting, RecordsReadBackAsWritten) {
    // The pieces include every delimiter, single and doubled quotes, both line ends, a space and a
    // tab, so random fields reach each quoting rule.
    static const QString kPieces[] = {u"a"_s,    u","_s, u";"_s,      u"\""_s, u"\"\""_s, u"\n"_s,
                                      u"\r\n"_s, u" "_s, u"\u00E9"_s, u"\t"_s, u"|"_s};
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        const QChar delimiter = kCsvDelimiters[random() % std::size(kCsvDelimiters)];
        QStringList fields;
        for (unsigned n = 1 + random() % 4; n > 0; --n) {
            QString field;
            for (unsigned k = random() % 5; k > 0; --k) {
                field += kPieces[random() % std::size(kPieces)];
            }
            fields.append(field);
        }
        QString out;
        AppendCsvRecord(out, fields, delimiter);
        ASSERT_TRUE(out.endsWith(u"\r\n"_s));
        // Dropping the final CR LF and then splitting at LF and stripping a trailing CR reads the
        // output as a file reader would. A CR LF inside a quoted field therefore comes back as LF.
        out.chop(2);
        // The written record as a file's lines: split at every line end.
        QStringList lines = out.split(u'\n');
        for (QString& line : lines) {
            if (line.endsWith(u'\r')) {
                line.chop(1);
            }
        }
        CsvRecordJoiner joiner(delimiter);
        QStringView record;
        QString joined;
        int records = 0;
        for (const QString& line : lines) {
            if (joiner.addLine(line, record)) {
                joined = record.toString();
                ++records;
            }
        }
        // No quoted field may be left open, and the whole written record must rejoin into exactly
        // one record.
        ASSERT_FALSE(joiner.finish(record));
        ASSERT_EQ(records, 1) << out.toStdString();
        // Line ends inside fields come back as LF.
        QStringList expected = fields;
        for (QString& field : expected) {
            // Only CR LF pairs are changed; a lone LF in a field already comes back as written.
            field.replace(u"\r\n"_s, u"\n"_s);
        }
        ASSERT_EQ(SplitCsvFields(joined, delimiter), expected) << out.toStdString();
    }
}

// A record of very many lines is joined in time linear in its length.
TEST(CsvRecords, ALongRecordIsJoinedInOnePass) {
    // An opening quote that no line closes keeps addLine returning false for all 200000 lines,
    // until "end\",2" closes it.
    CsvRecordJoiner joiner(u',');
    QStringView record;
    ASSERT_FALSE(joiner.addLine(u"1,\"start"_s, record));
    const QString line(100, u'x');
    for (int i = 0; i < 200000; ++i) {
        ASSERT_FALSE(joiner.addLine(line, record));
    }
    ASSERT_TRUE(joiner.addLine(u"end\",2"_s, record));
    // "1,\"start" is 8 units, each 100-unit line adds itself plus a joining LF (101), and the last
    // LF plus "end\",2" is 7.
    EXPECT_EQ(record.size(), 8 + 200000 * 101 + 7);
    EXPECT_EQ(SplitCsvFields(record, u',').size(), 3);
}

// The union of headers: names in order of first appearance, a file's fields under its own
// names, a repeated name twice, extra fields under "Field N".
TEST(CsvColumns, AreTheUnionOfTheHeadersInOrderOfFirstAppearance) {
    // beginFile returns how many new columns the header adds: 2 for id and name, 1 for note, 1 for
    // the second id, 0 for an empty header.
    CsvColumnUnion columns;
    EXPECT_EQ(columns.beginFile({u"id"_s, u"name"_s}), 2);
    QString out;
    columns.appendRecord(out, {u"1"_s, u"Ann"_s});
    EXPECT_EQ(out, u"1,Ann"_s);
    EXPECT_TRUE(columns.keepsOrder(2));

    // This file's fields are in another order, so appendRecord places "2" under id and "Bob" under
    // name, and column 0 reads field 1.
    EXPECT_EQ(columns.beginFile({u"name"_s, u"id"_s, u"note"_s}), 1);
    EXPECT_FALSE(columns.keepsOrder(1));
    out.clear();
    columns.appendRecord(out, {u"Bob"_s, u"2"_s, u"a, b"_s});
    EXPECT_EQ(out, u"2,Bob,\"a, b\""_s);
    EXPECT_EQ(columns.fieldOfColumn(0), 1);

    EXPECT_EQ(columns.beginFile({u"id"_s, u"id"_s}), 1);
    out.clear();
    // Both id fields get their own column (0 and 3), the field past the header makes "Field 3",
    // and the empty fourth field adds nothing. So the output is 3, two empty cells for name and
    // note, then 4 and 5.
    columns.appendRecord(out, {u"3"_s, u"4"_s, u"5"_s, u""_s});
    EXPECT_EQ(columns.names(), (QStringList{u"id"_s, u"name"_s, u"note"_s, u"id"_s, u"Field 3"_s}));
    EXPECT_EQ(out, u"3,,,4,5"_s);  // the empty last field is left out

    // A file with no header gets columns from its records: x and y create Field 1 and Field 2
    // after the five existing columns, so five empty cells come first.
    EXPECT_EQ(columns.beginFile({}), 0);  // its columns come with its records
    out.clear();
    columns.appendRecord(out, {u"x"_s, u"y"_s});
    EXPECT_EQ(columns.names().mid(5), (QStringList{u"Field 1"_s, u"Field 2"_s}));
    EXPECT_EQ(out, u",,,,,x,y"_s);
}

// plain: whether PlainNumberValue reads the field as a number; exact: whether IsExactNumberField
// accepts it.
struct NumberFieldCase {
    QString field;
    bool plain;
    bool exact;
};

class NumberFields : public ::testing::TestWithParam<NumberFieldCase> {};

TEST_P(NumberFields, AreNumbersOnlyWhenTheyReadBackExactly) {
    const NumberFieldCase& c = GetParam();
    EXPECT_EQ(PlainNumberValue(c.field).has_value(), c.plain) << c.field.toStdString();
    EXPECT_EQ(IsExactNumberField(c.field), c.exact) << c.field.toStdString();
}

// A plain number is an optional minus, digits, and optionally a point followed by digits: no plus,
// space, exponent, bare point or empty text. Exact also rejects 007, 1.50, -0 and the 16-digit
// 1234567890123456.
INSTANTIATE_TEST_SUITE_P(
    Fields, NumberFields,
    ::testing::Values(
        NumberFieldCase{u"12"_s, true, true}, NumberFieldCase{u"0"_s, true, true},
        NumberFieldCase{u"-3.5"_s, true, true}, NumberFieldCase{u"0.25"_s, true, true},
        NumberFieldCase{u"007"_s, true, false}, NumberFieldCase{u"1.50"_s, true, false},
        NumberFieldCase{u"-0"_s, true, false}, NumberFieldCase{u"1234567890123456"_s, true, false},
        NumberFieldCase{u"1."_s, false, false}, NumberFieldCase{u".5"_s, false, false},
        NumberFieldCase{u"1e5"_s, false, false}, NumberFieldCase{u" 1"_s, false, false},
        NumberFieldCase{u"+1"_s, false, false}, NumberFieldCase{u""_s, false, false},
        NumberFieldCase{u"-"_s, false, false}, NumberFieldCase{u"=1"_s, false, false}));

// Each pair is ascending: digit runs compare by value (2 before 10, 9 before 10), an equal value
// with fewer digits comes first (7 before 007), and a prefix comes first. Both orders of each pair
// and equality with itself are checked.
TEST(NaturalOrder, ComparesDigitRunsByValue) {
    const std::vector<std::pair<QString, QString>> ascending = {
        {u"file2"_s, u"file10"_s}, {u"a"_s, u"b"_s},    {u"x9y"_s, u"x10a"_s},
        {u"v1.2"_s, u"v1.10"_s},   {u"7"_s, u"007"_s},  {u"a"_s, u"a1"_s},
        {u""_s, u"0"_s},           {u"abc"_s, u"abd"_s}};
    for (const auto& [lower, higher] : ascending) {
        EXPECT_LT(NaturalCompare(lower, higher), 0)
            << lower.toStdString() << " < " << higher.toStdString();
        EXPECT_GT(NaturalCompare(higher, lower), 0) << higher.toStdString();
        EXPECT_EQ(NaturalCompare(lower, lower), 0);
    }
}

// A column of records sorts numbers by value before texts, texts in natural order, case
// ignored; a list without records sorts as it always did.
TEST(RecordColumns, SortNumbersByValueAndTextsInNaturalOrder) {
    // Sorting by amount puts numbers by value first (-2.5, 9, 10), then the empty field of f, then
    // texts in natural order ignoring case (Item9 before item10). Descending order puts item10's
    // row d first.
    RowList list;
    list.beginRecordColumns(false, u"Source Filename"_s, 1000);
    list.addFieldColumn(u"name"_s, 1000);
    list.addFieldColumn(u"amount"_s, 1000);
    for (const QString& record :
         {u"a,10"_s, u"b,-2.5"_s, u"c,9"_s, u"d,item10"_s, u"e,Item9"_s, u"f,"_s}) {
        list.appendResult(record, nullptr, false);
    }
    list.sortByColumn(1, Qt::AscendingOrder);
    QStringList names;
    for (qsizetype i = 0; i < list.size(); ++i) {
        names.append(list.cellText(i, 0));
    }
    EXPECT_EQ(names, (QStringList{u"b"_s, u"c"_s, u"a"_s, u"f"_s, u"e"_s, u"d"_s}));
    list.sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(list.cellText(0, 0), u"d"_s);

    // A list without record columns sorts its text as before, so "10" comes ahead of "9".
    RowList plain;
    plain.appendColumn(u"Results"_s, 1000);
    for (const QString& text : {u"10"_s, u"9"_s}) {
        plain.appendResult(text, nullptr, false);
    }
    plain.sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(plain.cellText(0, 0), u"10"_s);
}

// Cells of a record row: its fields by column, the missing ones empty, the source last.
TEST(RecordColumns, ReadEachFieldAndTheSourceLast) {
    RowList list;
    // With true, a source column follows the three field columns, so four columns in all and the
    // source at index 3.
    list.beginRecordColumns(true, u"Source Filename"_s, 1000);
    list.addFieldColumn(u"id"_s, 1000);
    list.addFieldColumn(u"note"_s, 1000);
    list.addFieldColumn(u"extra"_s, 1000);
    const QString path = u"/data/a.csv"_s;
    // The quoted second field holds a comma and doubled quotes, which the cell reads undone. extra
    // has no field and reads empty.
    list.appendResult(u"1,\"Zürich, \"\"old\"\"\""_s, &path, false);
    ASSERT_EQ(list.columnTotal(), 4);
    EXPECT_EQ(list.column(3).caption, u"Source Filename"_s);
    EXPECT_EQ(list.cellText(0, 0), u"1"_s);
    EXPECT_EQ(list.cellText(0, 1), u"Zürich, \"old\""_s);
    EXPECT_EQ(list.cellText(0, 2), QString());
    EXPECT_EQ(list.cellText(0, 3), path);
    EXPECT_EQ(list.cellUtf8(0, 1), u"Zürich, \"old\""_s.toUtf8());
    // "Zürich, \"old\"" is 13 UTF-16 units: six letters, comma, space, two quotes and three
    // letters.
    EXPECT_EQ(list.cellLength(0, 1), 13);
    EXPECT_EQ(list.fieldColumnNamed(u"note"_s), 1);
    list.clearColumns();
    EXPECT_FALSE(list.holdsRecords());
}

// The one-pass scan of a line agrees with counting byte by byte, wherever the quote and the
// delimiters fall against its 16-byte steps.
TEST(CsvLineScan, CountsDelimitersAndFindsAQuoteAnywhere) {
    // Lengths 0 to 40 put the quote and the delimiters before, on and across the 16-byte steps;
    // quoteAt -1 is a line without a quote. Delimiters stand at every third byte, and the result
    // is checked against QByteArray::count.
    for (qsizetype size = 0; size <= 40; ++size) {
        for (qsizetype quoteAt = -1; quoteAt < size; ++quoteAt) {
            QByteArray line(size, 'x');
            for (qsizetype i = 0; i < size; i += 3) {
                line[i] = ';';
            }
            if (quoteAt >= 0) {
                line[quoteAt] = '"';
            }
            const CsvLineShape shape = ScanCsvLine(line, ';');
            EXPECT_EQ(shape.delimiters, line.count(';')) << line.constData();
            EXPECT_EQ(shape.hasQuote, quoteAt >= 0) << line.constData();
        }
    }
}

}  // namespace
}  // namespace tallowin
