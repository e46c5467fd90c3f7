#include "results/csvexport.h"

#include "core/csvrecords.h"
#include "results/tablelines.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The columns of the file: every column of a table of records; otherwise the table's columns,
// at least the one of the results.
int CsvColumnCount(const RowList& list) {
    return list.holdsRecords() ? list.columnTotal() : qMax(1, list.columnTotal());
}

// Appends the fields `cell(k)` gives for columns 0 to columns - 1 as one line.
template <typename Cell>
void AppendCsvLine(QString& out, int columns, Cell&& cell) {
    const qsizetype start = out.size();
    for (int k = 0; k < columns; ++k) {
        if (k > 0) {
            out += u',';
        }
        AppendCsvField(out, cell(k));
    }
    // A line of one empty field would be an empty line, which readers skip.
    if (columns == 1 && out.size() == start) {
        out += u"\"\""_s;
    }
    out += u"\r\n"_s;
}

class CsvFormat final : public TableLineFormat {
public:
    explicit CsvFormat(bool byteOrderMark) : m_byteOrderMark(byteOrderMark) {}

    void measure(const RowList& /*list*/, qsizetype /*rowCount*/,
                 StoppableYield& /*yield*/) override {}

    QByteArray header(const RowList& list, StoppableYield& yield) override {
        yield();
        const QStringList names = CsvHeaderNames(list);
        QString line;
        AppendCsvLine(line, int(names.size()), [&](int k) { return QStringView(names[k]); });
        QByteArray bytes = m_byteOrderMark ? QByteArray(kByteOrderMark) : QByteArray();
        bytes += line.toUtf8();
        return bytes;
    }

    QByteArray rowLine(const RowList& list, qsizetype row, RowLineYield& yield) override {
        yield();
        m_line.truncate(0);  // keeps its storage for the next row
        AppendCsvRow(m_line, list, row);
        return m_line.toUtf8();
    }

private:
    bool m_byteOrderMark;
    QString m_line;
};

}  // namespace

QStringList CsvHeaderNames(const RowList& list) {
    const int columns = CsvColumnCount(list);
    QStringList names;
    names.reserve(columns);
    if (list.holdsRecords()) {
        for (int k = 0; k < columns; ++k) {
            names.append(k < list.fieldColumnTotal() ? list.column(k).caption : kCsvSourceHeader);
        }
        return names;
    }
    for (int k = 0; k < columns; ++k) {
        names.append(k + 1 < columns ? kCsvSourceHeader : kCsvResultsHeader);
    }
    return names;
}

void AppendCsvRow(QString& out, const RowList& list, qsizetype row) {
    QString buffer;
    AppendCsvLine(out, CsvColumnCount(list),
                  [&](int k) { return list.cellTextInto(row, k, buffer); });
}

bool SaveResultsAsCsv(const RowList& list, const QString& path, bool byteOrderMark,
                      ProgressDisplay* progress, ErrorReporter& errors, EventYield& events,
                      const LongOperation* operation) {
    ErrorTrap trap(errors, u"Main.SaveResultsAsCsv"_s);
    CsvFormat format(byteOrderMark);
    return WriteTableLines(list, path, format, trap, progress, events, operation);
}

}  // namespace tallowin
