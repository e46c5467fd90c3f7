#include "extract/csvheader.h"

#include <exception>
#include <optional>

#include "core/csvrecords.h"
#include "core/inputreader.h"
#include "core/lines.h"
#include "core/paths.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// Small blocks: only the start of the file is wanted.
constexpr qsizetype kHeaderBlockBytes = qsizetype(64) << 10;

// The first record of the input the reader is at, or nothing when it is longer than the limit.
std::optional<QString> FirstRecord(InputReader& reader, QChar delimiter) {
    CsvRecordJoiner joiner(delimiter);
    TextBlock block;
    QString record;
    bool found = false;
    while (!found && reader.next(block)) {
        if (block.endsInsideLine || block.continuesLine) {
            return std::nullopt;
        }
        ForEachTextLine(block.text, block.fileIsEmpty, [&](QStringView line) {
            QStringView joined;
            if (!found && joiner.addLine(line, joined)) {
                record = joined.toString();
                found = true;
            }
        });
        if (!found && joiner.heldSize() > kCsvHeaderLimit) {
            return std::nullopt;
        }
    }
    QStringView open;
    if (!found && joiner.finish(open)) {
        record = open.toString();
    }
    if (record.size() > kCsvHeaderLimit) {
        return std::nullopt;
    }
    return record;
}

}  // namespace

QStringList ReadCsvHeader(const QString& path, QChar delimiter) {
    if (path.isEmpty() || path == u"-"_s || IsStandardInput(path)) {
        return {};
    }
    try {
        InputReader reader(kHeaderBlockBytes);
        reader.splitLinesLongerThan(kCsvHeaderLimit);
        reader.open(path, true);
        QString member;
        if (!reader.nextInput(member)) {
            return {};
        }
        const std::optional<QString> record = FirstRecord(reader, delimiter);
        if (!record || record->isEmpty()) {
            return {};
        }
        return SplitCsvFields(*record,
                              delimiter.isNull() ? DetectCsvDelimiter(*record) : delimiter);
    } catch (const std::exception&) {
        // Unreadable, damaged, not in the format its name says: no names to offer.
        return {};
    }
}

}  // namespace tallowin
