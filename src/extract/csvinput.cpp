/*
 * Carries one run's CSV handling across its inputs: each input resets the record state, its first
 * record becomes the header (detecting the delimiter when none was given) and picks the searched
 * column, and every record given afterwards is passed to the sink either as written or re-laid in
 * the columns' order. The set of column names grows across files, and the sink hears of it each
 * time it grows. An unknown column refuses the run on the first input but is only reported as a
 * problem on later ones.
 */
#include "extract/csvinput.h"

using namespace Qt::StringLiterals;

namespace tallowin {

QString UnknownColumnMessage(const QString& column, const QString& path, const QStringList& names) {
    return u"No column \""_s + column + u"\" in the header of "_s + path +
           (names.isEmpty() ? u": it has no header."_s
                            : u"; its columns are: "_s + names.join(u", "_s) + u'.');
}

CsvInput::CsvInput(ResultSink& sink, const RunDescription& run, QString location, int problemStep,
                   bool tested)
    : m_sink(sink),
      m_run(run),
      m_location(std::move(location)),
      m_problemStep(problemStep),
      m_tested(tested),
      m_column(run.column) {}

// Per-input state is reset here, but m_firstInput and the columns told so far carry over, so the
// header check knows whether an earlier input was seen. A null delimiter means it is detected from
// the header.
void CsvInput::beginInput(const QString& path) {
    m_path = path;
    m_delimiter = m_run.delimiter;
    m_joiner = CsvRecordJoiner(m_delimiter);
    m_recordNumber = 0;
    m_searchedField = -1;
}

bool CsvInput::takeHeader(QStringView record) {
    if (m_delimiter.isNull()) {
        m_delimiter = DetectCsvDelimiter(record);
    }
    // The joiner is given the delimiter only now, since it may have just been detected, so records
    // after the header are joined with it.
    m_joiner.setDelimiter(m_delimiter);
    // A file whose first record is empty has no header: its fields go under "Field N".
    const QStringList header =
        record.isEmpty() ? QStringList() : SplitCsvFields(record, m_delimiter);
    m_columns.beginFile(header);
    tellColumns();
    const bool firstInput = m_firstInput;
    m_firstInput = false;
    if (m_column.isEmpty()) {
        return true;
    }
    // Exact name match; a missing column leaves -1, and records are then searched in an empty
    // field.
    m_searchedField = header.indexOf(m_column);
    if (m_searchedField >= 0) {
        return true;
    }
    // Only on the run's first input does an unknown column stop the run; on later inputs the run
    // goes on with a problem reported.
    if (firstInput) {
        m_refused = true;
        m_sink.refusal(UnknownColumnMessage(m_column, m_path, header));
        return false;
    }
    m_sink.problem(UnknownColumnMessage(m_column, m_path, header) +
                       u" Its records are searched in an empty field."_s,
                   m_location, m_problemStep);
    return true;
}

void CsvInput::reportOpenQuote() {
    m_sink.problem(u"The quoted field opened on line "_s +
                       QString::number(m_joiner.recordFirstLine()) + u" of "_s + m_path +
                       u" is not closed before the file ends: its record is taken as it stands"_s,
                   m_location, m_problemStep);
}

void CsvInput::tellColumns() {
    // The sink is told only when the number of names has grown, not once per record.
    if (m_columns.names().size() > m_columnsTold) {
        m_columnsTold = m_columns.names().size();
        m_sink.recordColumns(m_columns.names());
    }
}

void CsvInput::give(const CsvRecord& record) {
    giveFields(record, m_joiner.fieldCount());
}

// The kept text is split here and marked as split, so giveFields reuses these fields instead of
// splitting again.
void CsvInput::giveKept(QStringView text) {
    m_fields = SplitCsvFields(text, m_delimiter);
    m_fieldsSplit = true;
    giveFields(CsvRecord{text, {}, 0, {}}, m_fields.size());
}

void CsvInput::giveFields(const CsvRecord& record, qsizetype fieldCount) {
    // A comma-separated record whose fields stand in the columns' order is its own written
    // form; duplicates are judged on the written form, so that is taken whenever they are.
    if (m_delimiter == u',' && !m_run.removeDuplicates && m_columns.keepsOrder(fieldCount)) {
        // A record whose text view has no data is held as UTF-8 bytes, and those are passed on as
        // they are.
        if (record.text.data() == nullptr) {
            m_sink.result(record.utf8, m_path);
        } else {
            m_sink.result(record.text, m_path);
        }
        return;
    }
    // Fields already split for this record, as giveKept does, are reused; otherwise they are split
    // from the text, decoding UTF-8 bytes into m_decodedLine first.
    if (!m_fieldsSplit) {
        if (record.text.data() == nullptr) {
            m_decodedLine = TextOfUtf8(record.utf8);
            m_fields = SplitCsvFields(m_decodedLine, m_delimiter);
        } else {
            m_fields = SplitCsvFields(record.text, m_delimiter);
        }
        m_fieldsSplit = true;
    }
    m_written.clear();
    m_columns.appendRecord(m_written, m_fields);
    tellColumns();
    m_sink.result(QStringView(m_written), m_path);
}

}  // namespace tallowin
