#include "core/csvrecords.h"

#include <gtest/gtest.h>

#include <random>

#include "support/qtprinters.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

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
    qint64 firstLine;
    bool operator==(const Record&) const = default;
};

void PrintTo(const Record& record, std::ostream* out) {
    *out << record.firstLine << ":" << record.text.toStdString();
}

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
        EXPECT_EQ(Records(c.lines, c.delimiter, &unterminated), c.records) << c.name;
        EXPECT_EQ(unterminated, c.unterminated) << c.name;
    }
}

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
        ASSERT_FALSE(joiner.finish(record));
        ASSERT_EQ(records, 1) << out.toStdString();
        // Line ends inside fields come back as LF.
        QStringList expected = fields;
        for (QString& field : expected) {
            field.replace(u"\r\n"_s, u"\n"_s);
        }
        ASSERT_EQ(SplitCsvFields(joined, delimiter), expected) << out.toStdString();
    }
}

// A record of very many lines is joined in time linear in its length.
TEST(CsvRecords, ALongRecordIsJoinedInOnePass) {
    CsvRecordJoiner joiner(u',');
    QStringView record;
    ASSERT_FALSE(joiner.addLine(u"1,\"start"_s, record));
    const QString line(100, u'x');
    for (int i = 0; i < 200000; ++i) {
        ASSERT_FALSE(joiner.addLine(line, record));
    }
    ASSERT_TRUE(joiner.addLine(u"end\",2"_s, record));
    EXPECT_EQ(record.size(), 8 + 200000 * 101 + 7);
    EXPECT_EQ(SplitCsvFields(record, u',').size(), 3);
}

}  // namespace
}  // namespace tallowin
