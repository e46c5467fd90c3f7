#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include "core/errortrap.h"
#include "platform/dialogs.h"
#include "platform/longoperation.h"

namespace tallowin {

inline const QString kHideFurtherProblemsText =
    QStringLiteral("Don't show further problems during this run");

// The window's reports of failures, each an "Application Error" box. While long operations
// run, the box offers to hide the problems that follow; once that is ticked, the run's later
// problems are kept instead of shown, and when the last operation has ended (finished or
// stopped) one box says how many were not shown and lists them in its details.
class ProblemReports final : public ErrorReporter {
public:
    ProblemReports(Dialogs& dialogs, LongOperations& operations);
    ~ProblemReports() override;
    ProblemReports(const ProblemReports&) = delete;
    ProblemReports& operator=(const ProblemReports&) = delete;

    void report(const QString& description, const QString& location, int line) override;

    // The problems of the run so far that were not shown.
    const QStringList& heldBack() const { return m_heldBack; }

private:
    void runEnded();

    Dialogs& m_dialogs;
    LongOperations& m_operations;
    QMetaObject::Connection m_connection;
    bool m_hiding = false;
    QStringList m_heldBack;
};

// "N problems were not shown."
QString ProblemsNotShownText(qsizetype count);

// A text as one line (a problem in the summary's details, a message on standard error): CR,
// LF and CR LF become single blanks.
QString OneLine(const QString& text);

}  // namespace tallowin
