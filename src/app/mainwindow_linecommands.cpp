/*
 * Runs the main window's three line commands and builds the RunDescription a run or a saved job is
 * made from. describeRun takes each text the command's table entry names through boxText, which
 * asks the command panel, then the marker window, then the settings, and setBoxText writes back
 * the same way. The panel's search and field options are kept only where the entry says the
 * command uses them.
 */
#include "app/mainwindow.h"

#include "app/commandpanel.h"
#include "extract/commandtable.h"
#include "extract/csvheader.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// A refused run shows the busy status and leaves m_lastCommand as it was; m_lineCommandRunning is
// the flag handed to the run to keep.
void MainWindow::runLineCommand(Command command, const QString& location) {
    if (refusedWhileResultsInUse()) {
        return;
    }
    m_lastCommand = command;
    m_runs.run(command, {*this, m_platform, &m_lineCommandRunning}, location);
}

void MainWindow::extractContaining() {
    runLineCommand(Command::Containing, u"Form1.PushButton2_Click"_s);
}

void MainWindow::extractNotContaining() {
    runLineCommand(Command::NotContaining, u"Form1.PushButton8_Click"_s);
}

void MainWindow::extractLinesByNumber() {
    runLineCommand(Command::Numbers, u"Form1.PushButton7_Click"_s);
}

RunDescription MainWindow::describeRun(Command command) const {
    RunDescription run;
    run.command = command;
    const CommandEntry& entry = EntryOf(command);
    for (const CommandText& text : entry.texts) {
        run.*text.field = boxText(text.windowKey);
    }
    if (entry.takesItems) {
        run.items = m_textSetWindow ? TextSetItems(m_textSetWindow->textSet())
                                    : StoredTextSetItems(m_platform.settings);
    }
    run.removeDuplicates = removeDuplicates();
    run.showSourceFilename = showSourceFilename();
    // Only the options that change how this command compares.
    const SearchOptions search = m_commandPanel->searchOptions();
    run.search = {search.matchCase && entry.compares.matchCase,
                  search.wholeWord && entry.compares.wholeWord,
                  search.regex && entry.compares.regex};
    // Records only for the commands that read them, and a column only for those that search one.
    const FieldOptions fields = m_commandPanel->fieldOptions();
    if (fields.fields && entry.readsRecords) {
        run.fields = true;
        run.delimiter = fields.delimiter;
        run.column = entry.searchesColumn ? fields.column : QString();
    }
    return run;
}

void MainWindow::refillSearchColumns() {
    if (m_commandPanel == nullptr) {
        return;
    }
    const FieldOptions fields = m_commandPanel->fieldOptions();
    const QString first = m_firstFileWatch.firstRow();
    m_commandPanel->setColumnNames(
        fields.fields && !first.isEmpty() ? ReadCsvHeader(first, fields.delimiter) : QStringList());
}

int MainWindow::filteredFieldColumn() const {
    const QString column = m_commandPanel->fieldOptions().column;
    // Gives -1 when the results hold no records or no column is chosen; otherwise the results' own
    // lookup by name decides.
    return m_results.holdsRecords() && !column.isEmpty() ? m_results.fieldColumnNamed(column) : -1;
}

QString MainWindow::boxText(const QString& key) const {
    if (const std::optional<QString> text = m_commandPanel->boxText(key)) {
        return *text;
    }
    if (m_markerWindow) {
        // A key the panel has no box for is taken as a marker: any key but kStartMarkerKey reads
        // the end marker.
        return key == kStartMarkerKey ? m_markerWindow->startMarker() : m_markerWindow->endMarker();
    }
    // With no marker window yet, the stored setting, or an empty string if none.
    return m_platform.settings.read(key, {});
}

void MainWindow::setBoxText(const QString& key, const QString& text) {
    if (m_commandPanel->setBoxText(key, text)) {
        return;
    }
    // A marker is stored as its window stores it, so it is there when the window first shows.
    m_platform.settings.write(key, text);
    if (m_markerWindow) {
        m_markerWindow->setMarker(key, text);
    }
}

}  // namespace tallowin
