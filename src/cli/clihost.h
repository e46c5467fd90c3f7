#pragma once

#include "cli/diagnosticoutput.h"
#include "core/listviewmodel.h"
#include "extract/memoryroles.h"

namespace tallowin {

// The window's part in a command, without a window: the input file list and the results
// table are the same list models the window holds, and progress goes to the diagnostic output.
class CliHost final : public MemoryRoles {
public:
    explicit CliHost(DiagnosticOutput& diagnostics);

    void setProgressValue(double percent) override;
    void setProgressText(const QString& text) override;

private:
    void captionChanged(const QString& caption);
    void showProgress();

    DiagnosticOutput& m_diagnostics;
    double m_percent = 0;
    QString m_text;
};

}  // namespace tallowin
