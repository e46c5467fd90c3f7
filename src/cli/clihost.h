#pragma once

#include "cli/diagnosticoutput.h"
#include "core/listviewmodel.h"
#include "extract/extractionhost.h"

namespace tallowin {

// The window's part in a command, without a window: the input file list and the results
// table are the same list models the window holds, the two options come from the command
// line, and progress goes to the diagnostic output.
class CliHost final : public ExtractionHost {
public:
    CliHost(bool removeDuplicates, bool showSourceFilename, DiagnosticOutput& diagnostics);

    ListViewModel& inputFileList() override { return m_inputFiles; }
    ListViewModel& resultTable() override { return m_results; }
    bool removeDuplicates() const override { return m_removeDuplicates; }
    bool showSourceFilename() const override { return m_showSourceFilename; }
    void setProgressValue(double percent) override;
    void setProgressText(const QString& text) override;
    void setBusyPointer(bool) override {}
    void setResultTableEnabled(bool) override {}

private:
    void captionChanged(const QString& caption);
    void showProgress();

    ListViewModel m_inputFiles;
    ListViewModel m_results;
    bool m_removeDuplicates;
    bool m_showSourceFilename;
    DiagnosticOutput& m_diagnostics;
    double m_percent = 0;
    QString m_text;
};

}  // namespace tallowin
