// Input: a byte choosing the delimiter (each file's own, or one of the four forced), a byte
// choosing the block size, a byte choosing whether duplicates are removed, then the file's
// bytes.
#include <QStringList>
#include <type_traits>

#include "checksupport.h"
#include "core/blockreader.h"
#include "core/csvrecords.h"
#include "core/utf8text.h"
#include "extract/csvinput.h"
#include "extract/longlines.h"
#include "fuzzchecks.h"

using namespace Qt::StringLiterals;

namespace tallowin::fuzz {

namespace {

// Keeps what the record reader gives: its columns, its results and its problems.
class RecordingSink final : public ResultSink {
public:
    void clear() override {}
    void result(QStringView text, const QString&) override { results.append(text.toString()); }
    void recordColumns(const QStringList& names) override {
        if (names.size() < columns.size() || names.first(columns.size()) != columns) {
            Disagree("the columns told changed instead of growing", names.join(u'|'),
                     columns.join(u'|'));
        }
        columns = names;
    }
    void problem(const QString& description, const QString&, int) override {
        problems.append(description);
    }
    void refusal(const QString& message) override { problems.append(message); }

    QStringList columns;
    QStringList results;
    QStringList problems;
};

struct Read {
    QStringList records;  // as the command sees them, with their numbers
    RecordingSink sink;
};

// Reads the scratch file in blocks of `blockBytes`, long lines in pieces of a few blocks, and
// gives every record to the sink; `asBytes` takes lines of bytes as they come, the others
// decoded first.
void ReadRecords(qsizetype blockBytes, const RunDescription& run, Read& read,
                 bool asBytes = false) {
    BlockReader reader(blockBytes);
    reader.open(ScratchFilePath(), !asBytes);
    reader.splitLinesLongerThan(4 * blockBytes);
    CsvInput input(read.sink, run, QStringLiteral("check"), 1);
    input.beginInput(QStringLiteral("a.csv"));
    LineJoiner joiner;
    const auto take = [&](const CsvRecord& record) {
        const QString text =
            record.text.data() != nullptr ? record.text.toString() : TextOfUtf8(record.utf8);
        read.records.append(QString::number(record.number) + u':' + text);
        input.give(record);
        return true;
    };
    TextBlock block;
    while (reader.next(block)) {
        joiner.forEachLine(block, read.sink, [&](auto line) {
            if constexpr (std::is_same_v<decltype(line), QStringView>) {
                return input.addLine(line, take);
            } else {
                if (!asBytes) {
                    Disagree("a block of bytes though decoding was asked for");
                }
                return input.addLine(line, IsValidUtf8(line), take);
            }
        });
    }
    input.endInput(take);
}

}  // namespace

void CheckCsvRecords(const std::uint8_t* data, std::size_t size) {
    InputReader in(data, size);
    const std::uint8_t delimiterChoice = in.byte() % 5;
    const qsizetype blockBytes = 1 + in.byte() % 64;
    RunDescription run;
    run.fields = true;
    run.removeDuplicates = (in.byte() & 1) != 0;
    if (delimiterChoice > 0) {
        run.delimiter = QChar(kCsvDelimiters[delimiterChoice - 1]);
    }
    WriteScratchFile(in.rest());

    Read whole;
    ReadRecords(BlockReader::kDefaultBlockBytes, run, whole);
    Read pieces;
    ReadRecords(blockBytes, run, pieces);
    Read bytes;
    ReadRecords(blockBytes, run, bytes, true);
    if (bytes.records != whole.records || bytes.sink.results != whole.sink.results ||
        bytes.sink.columns != whole.sink.columns || bytes.sink.problems != whole.sink.problems) {
        Disagree("lines of bytes read other records or results",
                 bytes.records.join(u'\n') + u"\n--\n"_s + bytes.sink.results.join(u'\n'),
                 whole.records.join(u'\n') + u"\n--\n"_s + whole.sink.results.join(u'\n'));
    }
    if (pieces.records != whole.records) {
        Disagree("small blocks read other records", pieces.records.join(u'\n'),
                 whole.records.join(u'\n'));
    }
    if (pieces.sink.results != whole.sink.results || pieces.sink.columns != whole.sink.columns ||
        pieces.sink.problems != whole.sink.problems) {
        Disagree("small blocks wrote other results", pieces.sink.results.join(u'\n'),
                 whole.sink.results.join(u'\n'));
    }
    // Every result reads back as the fields of its record: each field in one column (the
    // empty ones may be left out), and no more fields than there are columns.
    if (whole.sink.results.size() != whole.records.size()) {
        Disagree("a record was not given", whole.sink.results.join(u'\n'),
                 whole.records.join(u'\n'));
    }
    if (run.delimiter.isNull()) {
        return;  // the delimiter is the header's, which the records do not show
    }
    for (qsizetype i = 0; i < whole.records.size(); ++i) {
        const QString record = whole.records[i].section(u':', 1);
        QStringList fields = SplitCsvFields(record, run.delimiter);
        QStringList written = SplitCsvFields(whole.sink.results[i], u',');
        if (written.size() > qMax<qsizetype>(1, whole.sink.columns.size())) {
            Disagree("a result with more fields than there are columns", whole.sink.results[i],
                     whole.sink.columns.join(u','));
        }
        fields.removeAll(QString());
        written.removeAll(QString());
        fields.sort();
        written.sort();
        if (fields != written) {
            Disagree("a result does not hold the fields of its record", whole.sink.results[i],
                     record);
        }
    }
}

}  // namespace tallowin::fuzz
