/*
 * Counts the long operations running and signals when the first begins and the last ends. A stop
 * only raises a counter, which each LongOperation compares with the value it saw when it began.
 * GroupedNumber uses the English locale, so the separators are commas whatever the system locale.
 */
#include "platform/longoperation.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace tallowin {

void LongOperations::requestStop() {
    // A stop asked for while nothing runs is dropped, so it cannot end an operation that starts
    // later.
    if (m_running > 0) {
        ++m_stops;
    }
}

void LongOperations::begin() {
    if (++m_running == 1) {
        Q_EMIT runningChanged(true);
    }
}

void LongOperations::end(const QString* stoppedSummary) {
    --m_running;
    if (stoppedSummary != nullptr) {
        Q_EMIT operationStopped(*stoppedSummary);
    }
    if (m_running == 0) {
        Q_EMIT runningChanged(false);
        // Emitted after runningChanged(false), so its receivers act only once every receiver of
        // that signal has run.
        Q_EMIT runEnded();
    }
}

LongOperation::LongOperation(LongOperations& operations)
    : m_operations(operations), m_stopsAtStart(operations.m_stops) {
    m_operations.begin();
}

LongOperation::~LongOperation() {
    m_operations.end(m_stopped ? &m_summary : nullptr);
}

QString GroupedNumber(qsizetype number) {
    return QLocale(QLocale::English).toString(number);
}

QString StoppedRunSummary(qsizetype results, qsizetype filesBegun, qsizetype fileCount) {
    return u"Stopped: "_s + GroupedNumber(results) + (results == 1 ? u" result"_s : u" results"_s) +
           u" from "_s + GroupedNumber(filesBegun) + u" of "_s + GroupedNumber(fileCount) +
           (fileCount == 1 ? u" file."_s : u" files."_s);
}

}  // namespace tallowin
