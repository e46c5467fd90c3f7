/*
 * Shows each reported failure in a warning box. While long operations run, the box carries a check
 * box; once ticked, later problems are kept in m_heldBack instead of shown. The runEnded signal of
 * LongOperations, connected for the object's lifetime, clears that choice and shows one summary
 * box whose details list the kept problems one per line.
 */
#include "platform/problemreports.h"

using namespace Qt::StringLiterals;

namespace tallowin {

ProblemReports::ProblemReports(Dialogs& dialogs, LongOperations& operations)
    : m_dialogs(dialogs), m_operations(operations) {
    m_connection = QObject::connect(&operations, &LongOperations::runEnded, [this] { runEnded(); });
}

ProblemReports::~ProblemReports() {
    // The connected lambda captures this, so without this a runEnded signal after destruction
    // would call into a freed object.
    QObject::disconnect(m_connection);
}

void ProblemReports::report(const QString& description, const QString& location, int line) {
    const QString text = ErrorReportText(description, location, line);
    if (!m_operations.anyRunning()) {
        m_dialogs.message(text, kErrorReportCaption, MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    if (m_hiding) {
        // Only the description is kept, made one line so that each problem takes exactly one line
        // of the summary's details.
        m_heldBack.append(OneLine(description));
        return;
    }
    m_hiding = m_dialogs.messageWithCheckBox(text, kErrorReportCaption, MessageIcon::Warning,
                                             kHideFurtherProblemsText);
}

void ProblemReports::runEnded() {
    m_hiding = false;
    if (m_heldBack.isEmpty()) {
        return;
    }
    // Taken first: a problem reported while the summary shows belongs to no run of these.
    const QStringList problems = std::exchange(m_heldBack, {});
    m_dialogs.messageWithDetails(ProblemsNotShownText(problems.size()), kErrorReportCaption,
                                 MessageIcon::Warning, problems.join(u'\n'));
}

QString ProblemsNotShownText(qsizetype count) {
    // For example, 3 gives "3 problems were not shown."
    return count == 1 ? u"1 problem was not shown."_s
                      : QString::number(count) + u" problems were not shown."_s;
}

QString OneLine(const QString& text) {
    QString line = text;
    // CR LF goes first so that it becomes one blank, not two: "a\r\nb\rc" gives "a b c".
    line.replace(u"\r\n"_s, u" "_s);
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

}  // namespace tallowin
