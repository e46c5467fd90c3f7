#include "cli/clihost.h"

#include "extract/extractionrun.h"

using namespace Qt::StringLiterals;

namespace tallowin {

CliHost::CliHost(bool removeDuplicates, bool showSourceFilename, DiagnosticOutput& diagnostics)
    : m_removeDuplicates(removeDuplicates),
      m_showSourceFilename(showSourceFilename),
      m_diagnostics(diagnostics) {
    m_results.setCheckable(true);
}

void CliHost::setProgressValue(double percent) {
    m_percent = percent;
    if (percent > 0) {
        m_filesBegun = true;
    }
}

// Every command sets the value before the caption, so the line is drawn with the caption.
void CliHost::setProgressText(const QString& text) {
    m_text = text;
    showProgress();
}

void CliHost::showProgress() {
    if (m_text == kProgressRestCaption) {
        m_diagnostics.endProgress();
        return;
    }
    const int shown = qBound(0, qRound(m_percent), 100);
    m_diagnostics.progress(u"["_s + QString::number(shown).rightJustified(3) + u"%] "_s + m_text);
}

}  // namespace tallowin
