#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tallowin {

// The delimiters a CSV file may use, in the order a tie is settled.
inline constexpr char16_t kCsvDelimiters[] = {u',', u';', u'\t', u'|'};

// The delimiter of a file, from its first record: the one of comma, semicolon, tab and '|'
// found most often outside quotes; a tie, or none at all, is a comma.
QChar DetectCsvDelimiter(QStringView firstRecord);

// The fields of one record (RFC 4180): a field that starts with a quote runs to the closing
// quote, a doubled quote inside it being one quote, and what follows the closing quote up to
// the next delimiter is kept as it stands; a quote inside an unquoted field is an ordinary
// character. A record holds at least one field (the empty record one empty field).
QStringList SplitCsvFields(QStringView record, QChar delimiter);

// Appends one record to `out` as RFC 4180 writes it: fields separated by the delimiter, a field
// quoted only where it holds the delimiter, a quote, CR or LF (its quotes doubled), and CR LF
// after the record. SplitCsvFields reads the fields back as they were.
void AppendCsvRecord(QString& out, const QStringList& fields, QChar delimiter = u',');

// Joins the lines of a file into records: a record is a line, or several lines joined (with the
// line end between them as LF) while a quoted field is open. Lines are given one by one without
// their line ends.
class CsvRecordJoiner {
public:
    explicit CsvRecordJoiner(QChar delimiter) : m_delimiter(delimiter) {}

    // Takes the next line; answers true when it completes a record, which is then `record`
    // (valid until the next call). A line that leaves a quoted field open is held.
    bool addLine(QStringView line, QStringView& record);
    // The file has ended: answers true when a record with its quote still open was held,
    // which is then `record`, taken as it stands.
    bool finish(QStringView& record);
    // The number of the line (1-based) the record last given or held began on.
    qint64 recordFirstLine() const { return m_recordFirstLine; }

private:
    // Carries the quote state over `line`; answers whether a quoted field is open at its end.
    bool openAfter(QStringView line);

    QChar m_delimiter;
    // The quote state at the end of what was scanned: inside a quoted field, right after a
    // quote inside one (the closing quote, or the first of a doubled one), at a field's start.
    bool m_insideQuotes = false;
    bool m_quoteSeen = false;
    bool m_atFieldStart = true;
    QString m_held;  // the lines of a record whose quote is still open, joined
    bool m_holding = false;
    qint64 m_nextLine = 1;
    qint64 m_recordFirstLine = 0;
};

}  // namespace tallowin
