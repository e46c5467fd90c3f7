#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include "core/csvrecords.h"
#include "extract/resultsink.h"
#include "extract/rundescription.h"

namespace tallowin {

// One data record of a CSV input.
struct CsvRecord {
    QStringView text;  // as it stands in the file, lines joined by LF
    // The record's number in its file, the header being record 1.
    qint64 number = 0;
    // The text a command tests: the field of the searched column, or the whole record.
    QStringView searched;
};

// Reads the lines of a run's inputs as CSV records: each input's first record is its header,
// which puts its names among the columns of the run's results (told to the sink as they grow);
// each later record is given to the command, which gives the ones it keeps back to be sent to
// the sink in the columns' order. One reader serves every input of a run, one after another.
class CsvInput final {
public:
    CsvInput(ResultSink& sink, const RunDescription& run, QString location, int problemStep);

    // An input begins.
    void beginInput(const QString& path);
    // Takes the next line of the input (without its line end); calls `onRecord(const
    // CsvRecord&)` for a data record it completes. Answers false once the run is to end
    // (the first input lacks the searched column), or when `onRecord` answers false.
    template <typename OnRecord>
    bool addLine(QStringView line, OnRecord&& onRecord) {
        QStringView record;
        if (!m_joiner.addLine(line, record)) {
            // The lines of an open quote are held: as long as they fit among the results.
            const qsizetype held = m_joiner.heldSize();
            return held < kHeldWithoutAsking || m_sink.roomFor(2 * held);
        }
        return takeRecord(record, onRecord);
    }
    // The input has ended: a record still open is reported and given as it stands.
    template <typename OnRecord>
    bool endInput(OnRecord&& onRecord) {
        QStringView record;
        if (m_refused || !m_joiner.finish(record)) {
            return !m_refused;
        }
        reportOpenQuote();
        return takeRecord(record, onRecord);
    }
    // Sends the record last given to `onRecord` to the sink, written in the columns' order.
    void give(const CsvRecord& record);
    // Sends a record kept aside (its text as CsvRecord gave it) to the sink in the same way,
    // while its input is still the one at hand.
    void giveKept(QStringView text);
    // The run was refused: the first input has no column of the searched name.
    bool refused() const { return m_refused; }

private:
    static constexpr qsizetype kHeldWithoutAsking = qsizetype(1) << 20;

    template <typename OnRecord>
    bool takeRecord(QStringView record, OnRecord& onRecord) {
        if (m_refused) {
            return false;
        }
        ++m_recordNumber;
        if (m_recordNumber == 1) {
            return takeHeader(record);
        }
        m_current = CsvRecord{record, m_recordNumber, record};
        if (!m_run.column.isEmpty()) {
            m_fields = SplitCsvFields(record, m_delimiter);
            m_fieldsSplit = true;
            m_current.searched = m_searchedField >= 0 && m_searchedField < m_fields.size()
                                     ? QStringView(m_fields[m_searchedField])
                                     : QStringView();
        } else {
            m_fieldsSplit = false;
        }
        return onRecord(std::as_const(m_current));
    }
    bool takeHeader(QStringView record);
    // Writes m_fields in the columns' order, or `text` as it stands when that is the same.
    void giveFields(QStringView text, qsizetype fieldCount);
    void reportOpenQuote();
    void tellColumns();

    ResultSink& m_sink;
    const RunDescription& m_run;
    QString m_location;
    int m_problemStep;
    CsvColumnUnion m_columns;
    qsizetype m_columnsTold = 0;
    QString m_path;
    bool m_firstInput = true;
    bool m_refused = false;
    QChar m_delimiter;
    CsvRecordJoiner m_joiner{u','};
    qint64 m_recordNumber = 0;
    qsizetype m_searchedField = -1;
    CsvRecord m_current;
    QStringList m_fields;
    bool m_fieldsSplit = false;
    QString m_written;
};

// "No column "X" in the header of FILE; its columns are: a, b, c."
QString UnknownColumnMessage(const QString& column, const QString& path, const QStringList& names);

}  // namespace tallowin
