#pragma once

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace tallowin {

// The names a CSV export gives the source filename and, without records, the result column.
inline const QString kCsvSourceHeader = QStringLiteral("Source");
inline const QString kCsvResultsHeader = QStringLiteral("Results");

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

// The span of field `index` (0-based) of a record without quotes: from its start to the next
// delimiter or the record's end; empty when the record has fewer fields.
template <typename View, typename Unit>
View UnquotedFieldAt(View record, Unit delimiter, qsizetype index) {
    qsizetype start = 0;
    for (qsizetype k = 0; k < index; ++k) {
        const qsizetype next = record.indexOf(delimiter, start);
        if (next < 0) {
            return View();
        }
        start = next + 1;
    }
    const qsizetype end = record.indexOf(delimiter, start);
    return record.sliced(start, (end < 0 ? record.size() : end) - start);
}

// What one pass over a line of bytes tells of it as a CSV record: whether it holds a quote,
// and how many delimiters it holds (its fields, less one, when it holds no quote).
struct CsvLineShape {
    bool hasQuote = false;
    qsizetype delimiters = 0;
};
CsvLineShape ScanCsvLine(QByteArrayView line, char delimiter);

// Field `index` of a record as SplitCsvFields reads it, without splitting the others: a view
// into the record, or into `buffer` when the field is quoted.
QStringView CsvFieldAt(QStringView record, QChar delimiter, qsizetype index, QString& buffer);

// Appends one record to `out` as RFC 4180 writes it: fields separated by the delimiter, a field
// quoted only where it holds the delimiter, a quote, CR or LF (its quotes doubled), and CR LF
// after the record. SplitCsvFields reads the fields back as they were.
void AppendCsvRecord(QString& out, const QStringList& fields, QChar delimiter = u',');

// The value of a field that is a plain decimal number: an optional '-', digits, and an optional
// '.' followed by digits, nothing else (no blanks, no exponent, no '+').
std::optional<double> PlainNumberValue(QStringView field);

// Whether a field is a number that reads back exactly as it is written: a plain decimal number
// of at most 15 significant digits, without a leading zero before its other digits, a trailing
// zero after its point or a minus before zero ("0.5", "0" and "-12.25" are; "007", "1.50",
// "-0", "1.", ".5" and "1e5" are not).
bool IsExactNumberField(QStringView field);

// Compares two texts in natural order: runs of decimal digits by their value (then the shorter
// run first), everything else code unit by code unit. Fold case before for an order that
// ignores it.
int NaturalCompare(QStringView a, QStringView b);

// Joins the lines of a file into records: a record is a line, or several lines joined (with the
// line end between them as LF) while a quoted field is open. Lines are given one by one without
// their line ends.
class CsvRecordJoiner {
public:
    // A null delimiter takes any of the four (kCsvDelimiters) as one: for a file's first
    // record, before its delimiter is known.
    explicit CsvRecordJoiner(QChar delimiter) : m_delimiter(delimiter) {}
    void setDelimiter(QChar delimiter) { m_delimiter = delimiter; }
    // A new file begins: nothing is held, lines count from 1.
    void restart() {
        m_held.clear();
        m_holding = false;
        m_nextLine = 1;
        m_recordFirstLine = 0;
    }

    // Takes the next line; answers true when it completes a record, which is then `record`
    // (valid until the next call). A line that leaves a quoted field open is held.
    bool addLine(QStringView line, QStringView& record);
    // The file has ended: answers true when a record with its quote still open was held,
    // which is then `record`, taken as it stands.
    bool finish(QStringView& record);
    // The size of the lines held for a record whose quote is still open.
    qsizetype heldSize() const { return m_holding ? m_held.size() : 0; }
    // A line known to complete a record on its own (nothing held, no quote in it) with
    // `fields` fields: it is counted as addLine would count it.
    void passLine(qsizetype fields) {
        m_recordFirstLine = m_nextLine++;
        m_fieldCount = fields;
    }
    bool holding() const { return m_holding; }
    // The number of fields of the record last given.
    qsizetype fieldCount() const { return m_fieldCount; }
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
    qsizetype m_fieldCount = 0;
    qint64 m_nextLine = 1;
    qint64 m_recordFirstLine = 0;
};

// The columns of the records of many CSV files: the union of their header names in the order
// they first appear. A record's fields go under its own file's names; a field beyond its
// header, or under an empty name, goes under "Field N" (N its position, 1-based). A name a
// header holds twice is two columns, the second matched with the second of another file.
class CsvColumnUnion {
public:
    // A new file begins with this header (none: the file has no header); answers how many
    // columns were added to names().
    qsizetype beginFile(const QStringList& header);
    const QStringList& names() const { return m_names; }
    // The column of the given field (0-based) of the current file's records; adds its
    // "Field N" column when it has none yet.
    qsizetype columnOfField(qsizetype field);
    // The current file's field that goes under `column`, or -1.
    qsizetype fieldOfColumn(qsizetype column) const;
    // Appends a record of the current file in the union's order (as AppendCsvRecord writes
    // it, comma-separated, without the line end), up to its last field; answers how many
    // columns were added.
    qsizetype appendRecord(QString& out, const QStringList& fields);
    // Whether a record of the current file with `fieldCount` fields reads the same written in
    // the union's order, the delimiter being a comma: its fields are the union's first ones.
    bool keepsOrder(qsizetype fieldCount) const { return fieldCount <= m_inOrder; }

private:
    qsizetype columnKeyed(const QString& key, const QString& name);

    QStringList m_names;
    QHash<QString, qsizetype> m_columns;   // by name and occurrence
    std::vector<qsizetype> m_fileColumns;  // the current file's field → column
    // The current file's leading fields that go under the union's columns of the same position.
    qsizetype m_inOrder = 0;
    std::vector<qsizetype> m_fieldAt;  // appendRecord's field of each column, reused
};

// Appends one field as AppendCsvRecord writes it.
void AppendCsvField(QString& out, QStringView field, QChar delimiter = u',');

}  // namespace tallowin
