#pragma once

#include "cli/diagnosticoutput.h"
#include "core/rowlist.h"
#include "extract/memoryroles.h"

namespace tallowin {

// The window's part in a command, without a window: the input file list and the results
// table are the same row lists the window holds, and progress goes to the diagnostic output.
class CliHost final : public MemoryRoles, private RowListObserver {
public:
    explicit CliHost(DiagnosticOutput& diagnostics);
    ~CliHost() override;

    void setProgressValue(double percent) override;
    void setProgressText(const QString& text) override;

private:
    // The text-set run shows its progress only in the first column's caption.
    void columnCaptionChanged(int column) override;
    void captionChanged(const QString& caption);
    void showProgress();

    DiagnosticOutput& m_diagnostics;
    double m_percent = 0;
    QString m_text;
};

}  // namespace tallowin
