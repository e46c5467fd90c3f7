#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <type_traits>

#include "core/blockreader.h"
#include "core/csvrecords.h"
#include "core/textdecoding.h"
#include "core/utf8text.h"
#include "extract/longlines.h"
#include "extract/resultsink.h"
#include "extract/rundescription.h"

namespace tallowin {

// One data record of a CSV input.
struct CsvRecord {
    // As it stands in the file, lines joined by LF: decoded text, or, for a record read from a
    // line of valid UTF-8, those bytes (`text` is then made only when the record is tested).
    QStringView text;
    QByteArrayView utf8;
    // The record's number in its file, the header being record 1.
    qint64 number = 0;
    // The text a command tests: the field of the searched column, or the whole record; made
    // only when the reader was told that records are tested.
    QStringView searched;
};

// Reads the lines of a run's inputs as CSV records: each input's first record is its header,
// which puts its names among the columns of the run's results (told to the sink as they grow);
// each later record is given to the command, which gives the ones it keeps back to be sent to
// the sink in the columns' order. One reader serves every input of a run, one after another.
class CsvInput final {
public:
    // `tested`: the command tests the records (CsvRecord::searched is wanted).
    CsvInput(ResultSink& sink, const RunDescription& run, QString location, int problemStep,
             bool tested = true);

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
    // The same for a line of bytes (UTF-8, or Windows-1252 where it is not; `valid` when it is
    // known to be valid UTF-8). A line that is a record of its own is taken as its bytes;
    // any other is decoded first.
    template <typename OnRecord>
    bool addLine(QByteArrayView line, bool valid, OnRecord&& onRecord) {
        const char delimiter = char(m_delimiter.unicode());
        CsvLineShape shape;
        if (!m_refused && m_recordNumber > 0 && valid && !m_joiner.holding() &&
            m_delimiter.unicode() < 0x80) {
            shape = ScanCsvLine(line, delimiter);
        }
        if (m_refused || m_recordNumber == 0 || !valid || m_joiner.holding() ||
            m_delimiter.unicode() >= 0x80 || shape.hasQuote) {
            m_decodedLine = valid ? TextOfUtf8(line) : DecodeSystemCodePage(line);
            return addLine(QStringView(m_decodedLine), onRecord);
        }
        m_joiner.passLine(shape.delimiters + 1);
        ++m_recordNumber;
        m_fieldsSplit = false;
        m_current = CsvRecord{{}, line, m_recordNumber, {}};
        if (m_tested) {
            if (m_column.isEmpty()) {
                m_decodedLine = TextOfUtf8(line);
                m_current.text = m_decodedLine;
                m_current.searched = m_current.text;
            } else {
                // A file without the column is searched in an empty field.
                m_searchedText =
                    m_searchedField < 0
                        ? QString()
                        : TextOfUtf8(UnquotedFieldAt(line, delimiter, m_searchedField));
                m_current.searched = m_searchedText;
            }
        }
        return onRecord(std::as_const(m_current));
    }
    // Takes every line of a block, joining the pieces of a line too long to be read whole
    // with `joiner`: lines of bytes as records of their own where they can be (a block that is
    // valid UTF-8 is checked once), lines of text as they are.
    template <typename OnRecord>
    bool addBlock(const TextBlock& block, LineJoiner& joiner, OnRecord&& onRecord) {
        const bool validBlock = block.isBytes && IsValidUtf8(block.bytes);
        return joiner.forEachLine(block, m_sink, [&](auto line) {
            if constexpr (std::is_same_v<decltype(line), QByteArrayView>) {
                // A line joined from pieces lies outside the block.
                const bool inBlock = line.data() >= block.bytes.constData() &&
                                     line.data() < block.bytes.constData() + block.bytes.size();
                return addLine(line, inBlock ? validBlock : IsValidUtf8(line), onRecord);
            } else {
                return addLine(line, onRecord);
            }
        });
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
        m_fieldsSplit = false;
        m_current = CsvRecord{record, {}, m_recordNumber, record};
        if (!m_column.isEmpty() && m_tested) {
            m_current.searched = m_searchedField < 0 ? QStringView()
                                                     : CsvFieldAt(record, m_delimiter,
                                                                  m_searchedField, m_searchedText);
        }
        return onRecord(std::as_const(m_current));
    }
    bool takeHeader(QStringView record);
    void reportOpenQuote();
    void tellColumns();
    // Writes m_fields in the columns' order, or the record as it stands when that is the same.
    void giveFields(const CsvRecord& record, qsizetype fieldCount);

    ResultSink& m_sink;
    const RunDescription& m_run;
    QString m_location;
    int m_problemStep;
    bool m_tested;
    // The column searched, as the run began: a header tells where it is in each file.
    QString m_column;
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
    QString m_decodedLine;
    QString m_searchedText;
    QString m_written;
};

// "No column "X" in the header of FILE; its columns are: a, b, c."
QString UnknownColumnMessage(const QString& column, const QString& path, const QStringList& names);

}  // namespace tallowin
