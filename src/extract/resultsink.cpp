#include "extract/resultsink.h"

#include "extract/extractionrun.h"

namespace tallowin {

void ResultSink::result(QByteArrayView validUtf8, const QString& path) {
    result(QString::fromUtf8(validUtf8), path);
}

void TableSink::clear() {
    m_host.resultTable().clearRows();
}

void TableSink::result(QStringView text, const QString& path) {
    AddResult(m_host, text, path);
}

void TableSink::result(QByteArrayView validUtf8, const QString& path) {
    // The options are read as AddResult reads them; the table keeps the bytes as they are.
    const bool unique = m_host.removeDuplicates();
    m_host.resultTable().appendResultUtf8(validUtf8, m_host.showSourceFilename() ? &path : nullptr,
                                          unique);
}

void TableSink::problem(const QString& description, const QString& location, int line) {
    m_platform.errors.report(description, location, line);
}

void TableSink::refusal(const QString& message) {
    ShowMessage(m_platform, message);
}

}  // namespace tallowin
