/*
 * Turns a command's progress into progress lines on the diagnostic output. Progress arrives in two
 * ways: value and text calls from the command, and changes to the first column's caption of the
 * results list, which this host observes from construction until destruction. Both paths store the
 * latest text and go through showProgress. showProgress ends the line for the rest caption, prints
 * the bare text while no percentage has been set, and otherwise prints the text after a bracketed
 * percentage.
 */
#include "cli/clihost.h"

#include "extract/extractionrun.h"
#include "extract/textsets.h"

using namespace Qt::StringLiterals;

namespace tallowin {

CliHost::CliHost(DiagnosticOutput& diagnostics) : m_diagnostics(diagnostics) {
    m_results.addObserver(this);
}

CliHost::~CliHost() {
    m_results.removeObserver(this);
}

void CliHost::columnCaptionChanged(int column) {
    // The column count is checked first so that column(kFirstColumn) is never read on a results
    // list with no columns.
    if (column == kFirstColumn && m_results.columnTotal() > 0) {
        captionChanged(m_results.column(kFirstColumn).caption);
    }
}

void CliHost::captionChanged(const QString& caption) {
    if (caption.startsWith(kResultsLookingAtCaption)) {
        m_text = caption;
        showProgress();
    } else if (m_text.startsWith(kResultsLookingAtCaption)) {
        m_text.clear();
        m_diagnostics.endProgress();
    }
}

void CliHost::setProgressValue(double percent) {
    m_percent = percent;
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
    // Zero or a negative value means no percentage has been given yet, so the text is printed
    // alone.
    if (m_percent <= 0) {
        m_diagnostics.progress(m_text);
        return;
    }
    // A value of 37.6 rounds to 38 and is drawn as "[ 38%] text". 120 is clamped to 100, and the
    // field is always three characters wide.
    const int shown = qBound(0, qRound(m_percent), 100);
    m_diagnostics.progress(u"["_s + QString::number(shown).rightJustified(3) + u"%] "_s + m_text);
}

}  // namespace tallowin
