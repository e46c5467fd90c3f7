#pragma once

#include <QCursor>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/firstrowwatch.h"
#include "app/markerwindow.h"
#include "app/rowtablemodel.h"
#include "app/textsetwindow.h"
#include "app/windowruns.h"
#include "extract/extractionhost.h"
#include "extract/extractionrun.h"
#include "filelist/filelistcommands.h"
#include "jobs/jobfile.h"
#include "platform/platform.h"
#include "platform/spreadsheetapplication.h"

class QKeyEvent;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;

namespace tallowin {

class CommandPanel;
class FileListPanel;
class ResultsPanel;

inline const QString kWindowPlaceKey = QStringLiteral("WindowPlace");
inline const QString kTopDividerKey = QStringLiteral("TopDivider");
inline const QString kMainDividerKey = QStringLiteral("MainDivider");
inline const QString kFileColumnsKey = QStringLiteral("FileColumnWidths");
inline const QString kResultColumnsKey = QStringLiteral("ResultColumnWidths");

// The status line's texts: "38,229 results", and "1,204 rows removed, 37,025 results".
QString ResultCountText(qsizetype results);
QString RowsRemovedText(qsizetype removed, qsizetype results);
// Said instead when a command was refused because an operation holds the results.
inline const QString kResultsBusyText =
    QStringLiteral("Busy: the results are in use until the running operation ends (Esc stops it).");

// The main window: the file-list panel, the command panel and the results panel, with the
// progress bar and Stop under them. It holds the program's working state (the input file list,
// the results, the runs going on) and does what the panels ask for; the commands themselves are
// the libraries'.
class MainWindow final : public QWidget, public ExtractionHost {
    Q_OBJECT

public:
    explicit MainWindow(Platform& platform, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The roles it plays for the commands.
    RowList& inputFileList() override { return m_inputFiles; }
    RowList& resultTable() override { return m_results; }
    // What the view of one of the two lists shows.
    RowTableModel& modelOf(const RowList& list) {
        return &list == &m_results ? m_resultModel : m_inputFileModel;
    }
    void setResultTableEnabled(bool enabled) override;
    void setProgressValue(double percent) override;
    void setProgressText(const QString& text) override;
    void showProgressNow(double percent, const QString& text) override;
    void setBusyPointer(bool busy) override;
    bool isBusyPointer() const override { return m_busyPointer; }

    double progressValue() const { return m_progressValue; }
    QString progressText() const { return m_progressText; }
    Platform& platform() { return m_platform; }
    // "Remove duplicate results" and "Show source filename next to extracted text".
    bool removeDuplicates() const;
    bool showSourceFilename() const;
    // What running `command` would do as the controls stand now; the inputs are left out (a
    // run reads the file list itself).
    RunDescription describeRun(Command command) const;
    // "Search in" offers the names of the header of the first file of the list, read again
    // when that file, "CSV fields" or the delimiter changes (nothing is read while the option
    // is off).
    void refillSearchColumns();
    // The field column of the results the "Remove Results" filters test: the one "Search in"
    // names, when the table holds records and has it; -1 for the whole result.
    int filteredFieldColumn() const;
    // The runs going on, which take every change of the controls that describe them.
    WindowRuns& runs() { return m_runs; }
    // One of the four commands of this window is running (they share one flag, so a second
    // click while one runs is refused); a test may set it to stand for such a run.
    bool lineCommandRunning() const { return m_lineCommandRunning; }
    void setLineCommandRunning(bool running) { m_lineCommandRunning = running; }

    // The window's life: settings and columns at the start, the layout kept at the end.
    void load();
    void prepareToClose();
    void endProgram();
    // "Stop" and Esc: every long operation running ends at its next yield.
    void stopRunning();

    // The commands of this window and the two command windows.
    void extractAllLines();
    void extractContaining();
    void extractNotContaining();
    void extractLinesByNumber();
    void showMarkerWindow();
    void showTextSetWindow();
    void showLineNumbersHelp();
    void showMarkersHelp();
    void showTextSetHelp();
    void showContact();
    // The two command windows, loaded at their first showing and kept while hidden.
    MarkerWindow* markerWindow() const { return m_markerWindow.get(); }
    TextSetWindow* textSetWindow() const { return m_textSetWindow.get(); }

    // The input file list: adding, pruning and dropping files.
    FileListContext fileListContext();
    qsizetype selectedFileRow() const;  // -1 when no row is selected
    void addCsvFiles();
    void addFolder();
    void loadFileList();
    void loadSampleFiles();
    void removeFilenamesContaining();
    void removeFilenamesNotContaining();
    void clearFileList();
    void removeSelectedFile();
    void addDroppedPaths(const QStringList& paths);

    // The results: narrowing, sorting, checking, copying.
    void removeResultsContaining();
    void removeResultsNotContaining();
    void clearResults();
    void copyResultsToClipboard();
    void removeDoubleClickedResult();
    void showResultsMenu(const QPoint& at);
    // A click on a column's header: A to Z, Z to A, then the order the rows were found in.
    void sortByColumn(int column);
    // The context menu, built for the table as it is now (the caller shows and frees it).
    QMenu* resultsContextMenu();
    void changeResultChecks(RowList::CheckChange change, bool selectedOnly);
    void removeSelectedResults();
    void removeUncheckedResults();
    void copySelectedResults();
    // The selected rows of the results, ascending.
    std::vector<qsizetype> selectedResultRows() const;
    void showRowsRemoved(qsizetype removed);
    // While an operation reads or fills the results, a command that would change the rows (or,
    // while they are read, their check marks) or read them itself is refused: these answer
    // true then, and the status line says why until the operation ends.
    bool refusedWhileResultsInUse();
    bool refusedWhileResultsRead();

    // Exports: "Save Results As Text File", "Save Results As CSV File" and "Save Results As
    // Excel File".
    void saveResultsAsText();
    void saveResultsAsCsv();
    void exportToSpreadsheet();
    bool isSpreadsheetProgramInstalled();
    // The spreadsheet program the Excel export opens its workbook with; none means none
    // is installed.
    void setSpreadsheetApplication(SpreadsheetApplication* application) {
        m_spreadsheet = application;
    }

    // Jobs: "Save Job..." keeps what the window is set to do in a job file, "Open Job..." sets
    // the window as a job file says, running nothing.
    void saveJob();
    void openJob();
    // The command run last, which a saved job runs unless the user picks another.
    Command lastCommand() const { return m_lastCommand; }
    // The job the window is set to do, running `command`, to be saved at `path`.
    Job currentJob(Command command, const QString& path) const;
    // Sets the file list, the texts, the options and the text-set items as `job`, opened from
    // `path`, holds them, as if the user had typed them; the folders and list files it names
    // are read now.
    void applyJob(const Job& job, const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void connectPanels();
    // The window's size and place, the dividers and the column widths, kept in the settings
    // when the program closes and taken back at the next start.
    void saveLayout();
    void restoreLayout();
    void followLongOperations();
    void arrangeTabOrder();
    void applySkin();
    void maybeOpenWebsite();
    // A command button of the command panel.
    void commandClicked(Command command);
    void helpClicked(Command command);
    // Runs one of the four commands of this window, as the handler at `location`.
    void runLineCommand(Command command, const QString& location);
    // The text of the box the settings key names: the main window's boxes, and the marker
    // window's (its stored text while it was never shown).
    QString boxText(const QString& key) const;
    void setBoxText(const QString& key, const QString& text);
    void updateStatusLine();
    void showSortState(int column, int step);
    void showResultsBusy();
    void closeMarkerAndTextSetWindows();
    void addJobInputs(const std::vector<RunInput>& inputs);

    Platform& m_platform;
    WindowRuns m_runs{[this](Command command) { return describeRun(command); }};
    RowList m_inputFiles;
    RowList m_results;
    // What the views of the two lists show.
    RowTableModel m_inputFileModel{m_inputFiles};
    RowTableModel m_resultModel{m_results};
    FirstRowWatch m_firstFileWatch{m_inputFiles, [this] { refillSearchColumns(); }};
    bool m_lineCommandRunning = false;
    QCursor m_handPointer;
    bool m_busyPointer = false;
    double m_progressValue = 0;
    QString m_progressText;
    // The bar tells how far a stopped operation got, until the next one begins.
    bool m_showsStopped = false;

    FileListPanel* m_filePanel = nullptr;
    CommandPanel* m_commandPanel = nullptr;
    ResultsPanel* m_resultsPanel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_stopButton = nullptr;
    QSplitter* m_topSplit = nullptr;   // file list | options and commands
    QSplitter* m_mainSplit = nullptr;  // all that | results
    bool m_dividersRestored = false;

    int m_sortColumn = -1;
    int m_sortStep = 0;  // 1 ascending, 2 descending, 0 as found
    bool m_showsResultsBusy = false;

    std::unique_ptr<MarkerWindow> m_markerWindow;
    std::unique_ptr<TextSetWindow> m_textSetWindow;
    SpreadsheetApplication* m_spreadsheet = nullptr;

    Command m_lastCommand = Command::All;
    // The job file opened last and the output it names, which the window neither shows nor
    // changes: a job saved again to that file keeps it, a job saved elsewhere has none.
    QString m_openedJobPath;
    JobOutputFormat m_jobOutput = JobOutputFormat::None;
    QString m_jobOutputPath;
};

}  // namespace tallowin
