/*
 * Builds the messages for full memory and implements TableSink. TableSink puts results into the
 * host's results table and, before each one, weighs the table's bytes against a MemoryBudget. Once
 * the budget refuses, m_filled stays set, because every caller of fits checks it first. From then
 * on results are dropped and roomFor answers false.
 */
#include "extract/resultsink.h"

#include "core/utf8text.h"
#include "extract/extractionrun.h"
#include "platform/longoperation.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// The byte form becomes text and goes through the text overload.
void ResultSink::result(QByteArrayView validUtf8, const QString& path) {
    result(TextOfUtf8(validUtf8), path);
}

namespace {

QString KeptResults(qsizetype kept) {
    // Example: kept 1 gives "1 result was kept. ", while every other count takes the plural after
    // the grouped number.
    return GroupedNumber(kept) + (kept == 1 ? u" result was kept. "_s : u" results were kept. "_s);
}

}  // namespace

QString MemoryFilledMessage(qsizetype kept, const QString& advice) {
    return u"The results filled the memory this program may use: "_s + KeptResults(kept) + advice;
}

QString OutOfMemoryMessage(qsizetype kept, const QString& advice) {
    return u"Out of memory: the run stopped. "_s + KeptResults(kept) + advice;
}

void TableSink::clear() {
    m_host.resultTable().clearRows();
}

bool TableSink::fits(qsizetype more) {
    const RowStore& store = m_host.resultTable().store();
    const qsizetype held = store.bytesHeld() + store.indexBytes();
    // The budget is made once, from the table's bytes and index bytes at the first check, and is
    // reused by every later check.
    if (!m_budget) {
        m_budget.emplace(held);
    }
    m_filled = !m_budget->allows(held + more);
    return !m_filled;
}

void TableSink::result(QStringView text, const QString& path) {
    // fits() with no extra bytes weighs only what is held, so the result that crosses the budget
    // is still added and the next one is dropped.
    if (!m_filled && fits()) {
        AddResult(m_host, m_run.current(), text, path);
    }
}

void TableSink::result(QByteArrayView validUtf8, const QString& path) {
    if (m_filled || !fits()) {
        return;
    }
    // The options are taken as AddResult takes them; the table keeps the bytes as they are.
    const RunDescription& options = m_run.current();
    // The options are read from m_run at each result. The path goes in only when the source
    // filename is to be shown.
    m_host.resultTable().appendResultUtf8(validUtf8, options.showSourceFilename ? &path : nullptr,
                                          options.removeDuplicates);
}

void TableSink::recordColumns(const QStringList& names) {
    RowList& table = m_host.resultTable();
    // Only names beyond the columns the table already has are added. Example: 2 held and 5 names
    // adds the last 3, while fewer names than held add none.
    table.addFieldColumns(names.sliced(qMin<qsizetype>(table.fieldColumnTotal(), names.size())),
                          kFieldTwips);
}

void TableSink::problem(const QString& description, const QString& location, int line) {
    m_platform.errors.report(description, location, line);
}

void TableSink::refusal(const QString& message) {
    ShowMessage(m_platform, message);
}

void TableSink::tellMemoryFilled(const QString& message) {
    m_platform.dialogs.message(message, m_platform.shortTitle, MessageIcon::Warning,
                               MessageButtons::Ok);
}

}  // namespace tallowin
