#pragma once

#include <QCursor>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/form2.h"
#include "app/form3.h"
#include "app/reportlistview.h"
#include "app/rowtablemodel.h"
#include "app/windowruns.h"
#include "extract/extractionhost.h"
#include "extract/extractionrun.h"
#include "filelist/filelistcommands.h"
#include "jobs/jobfile.h"
#include "platform/platform.h"
#include "platform/spreadsheetapplication.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QVBoxLayout;

namespace tallowin {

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

// The main window. It holds the whole working state of the program: the input file list,
// the results table, the options, the input texts and the progress bar. Controls and
// handlers keep the program's own names; every handler is a thin call into command logic.
class Form1 final : public QWidget, public ExtractionHost {
    Q_OBJECT

public:
    explicit Form1(Platform& platform, QWidget* parent = nullptr);
    ~Form1() override;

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
    // The runs going on, which take every change of the controls that describe them.
    WindowRuns& runs() { return m_runs; }

    // Handlers.
    void Form_Load();
    void Form_QueryUnload();
    void Form_Unload();
    void Check1_Click();
    void Check14_Click();
    void Text1_Change();
    void Text2_Change();
    void Text5_Change();
    void PushButton13_Click();
    // "Stop" and Esc: every long operation running ends at its next yield.
    void StopButton_Click();

    // Controls.
    ReportListView* ListView1 = nullptr;
    ReportListView* ListView2 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check14 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text5 = nullptr;
    QPushButton* PushButton13 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* StopButton = nullptr;
    // Under the results: how many the table holds, or what a removal just did.
    QLabel* StatusLine = nullptr;

    // Shared by the four line-extraction commands.
    bool IsBusy = false;

    // Input file list: adding, pruning, dropping and reordering files.
    void setUpInputFileList();
    FileListContext fileListContext();
    qsizetype selectedFileRow() const;  // -1 when no row is selected
    void PushButton1_Click();
    void PushButton5_Click();
    void PushButton21_Click();
    void PushButton23_Click();
    void PushButton3_Click();
    void PushButton11_Click();
    void PushButton14_Click();
    void ListView1_DblClick();
    void ListView1_KeyDown(int key);
    void ListView1_OLEDragDrop(const QStringList& paths);
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton21 = nullptr;
    QPushButton* PushButton14 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton11 = nullptr;
    QPushButton* PushButton23 = nullptr;
    // Line commands and result operations.
    void PushButton2_Click();
    void PushButton8_Click();
    void PushButton7_Click();
    void PushButton19_Click();
    void PushButton20_Click();
    void PushButton9_Click();
    void PushButton18_Click();
    void ListView2_DblClick();
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QPushButton* PushButton19 = nullptr;
    QPushButton* PushButton20 = nullptr;
    QPushButton* PushButton9 = nullptr;
    QPushButton* PushButton18 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    // The window's size and place, the dividers and the column widths, kept in the settings
    // when the program closes and taken back at the next start.
    void saveLayout();
    void restoreLayout();
    void connectHandlers();
    void followLongOperations();
    void arrangeTabOrder();
    void applyColumnWidth(ReportListView* view, int column, int widthTwips);
    void ApplySkin();
    void MaybeOpenWebsite();
    // Line commands and result operations.
    void addLineCommandsAndResultOperations();
    void addLineCommandButtons();
    void addResultOperationButtons();
    // Runs one of the four commands of this window, as the handler at `location`.
    void runLineCommand(Command command, const QString& location);
    // The text of the box the settings key names: the main window's boxes, and the marker
    // window's (its stored text while it was never shown).
    QString boxText(const QString& key) const;
    void setBoxText(const QString& key, const QString& text);

    Platform& m_platform;
    WindowRuns m_runs{[this](Command command) { return describeRun(command); }};
    RowList m_inputFiles;
    RowList m_results;
    RowTableModel m_inputFileModel{m_inputFiles};
    RowTableModel m_resultModel{m_results};
    QCursor m_handPointer;
    bool m_busyPointer = false;
    double m_progressValue = 0;
    QString m_progressText;
    // The bar tells how far a stopped operation got, until the next one begins.
    bool m_showsStopped = false;

    QSplitter* m_topSplit = nullptr;   // file list | options and commands
    QSplitter* m_mainSplit = nullptr;  // all that | results
    bool m_dividersRestored = false;
    // Widths (pixels) the user gave the columns before the last, kept between runs.
    QList<int> m_fileColumnWidths;
    QList<int> m_resultColumnWidths;
    // Where each group's controls are placed.
    QGridLayout* m_fileButtons = nullptr;
    QGridLayout* m_commandGrid = nullptr;
    QGridLayout* m_resultButtons = nullptr;

    // The results table's keys, context menu and status line.
public:
    bool ListView2_KeyDown(QKeyEvent* event);  // true when the key was handled
    void ListView2_ContextMenu(const QPoint& at);
    void ListView2_ColumnClick(int column);
    // The context menu, built for the table as it is now (the caller shows and frees it).
    QMenu* resultsContextMenu();
    void changeResultChecks(RowList::CheckChange change, bool selectedOnly);
    void removeSelectedResults();
    void removeUncheckedResults();
    void copySelectedResults();
    std::vector<qsizetype> selectedResultRows() const;
    void showRowsRemoved(qsizetype removed);
    // While an operation reads or fills the results, a command that would change the rows (or,
    // while they are read, their check marks) or read them itself is refused: these answer
    // true then, and the status line says why until the operation ends.
    bool refusedWhileResultsInUse();
    bool refusedWhileResultsRead();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpResultsTable();
    void updateStatusLine();
    void showSortState(int column, int step);
    int m_sortColumn = -1;
    int m_sortStep = 0;  // 1 ascending, 2 descending, 0 as found
    bool m_showsResultsBusy = false;
    void showResultsBusy();

    // Marker and text-set windows, help.
public:
    void PushButton4_Click();
    void PushButton15_Click();
    void PushButton10_Click();
    void PushButton16_Click();
    void PushButton17_Click();
    void PushButton22_Click();
    QPushButton* PushButton10 = nullptr;
    QPushButton* PushButton16 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton17 = nullptr;
    QPushButton* PushButton15 = nullptr;
    QPushButton* PushButton22 = nullptr;
    // The two command windows, loaded at their first showing and kept while hidden.
    Form2* form2() const { return m_form2.get(); }
    Form3* form3() const { return m_form3.get(); }

private:
    void buildHelpAndWindowButtons();
    void closeMarkerAndTextSetWindows();
    std::unique_ptr<Form2> m_form2;
    std::unique_ptr<Form3> m_form3;

    // Exports: "Save Results As Text File" and "Save Results As Excel File".
public:
    void PushButton6_Click();
    void PushButton12_Click();
    bool SaveResultsAsExcelFileIsExcelInstalled();
    // The spreadsheet program the Excel export opens its workbook with; none means none
    // is installed.
    void setSpreadsheetApplication(SpreadsheetApplication* application) {
        m_spreadsheet = application;
    }
    QPushButton* PushButton6 = nullptr;
    QPushButton* PushButton12 = nullptr;

private:
    void setUpExports();
    SpreadsheetApplication* m_spreadsheet = nullptr;

    // Jobs: "Save Job..." keeps what the window is set to do in a job file, "Open Job..." sets
    // the window as a job file says, running nothing.
public:
    void SaveJob_Click();
    void OpenJob_Click();
    QPushButton* SaveJobButton = nullptr;
    QPushButton* OpenJobButton = nullptr;
    // The command run last, which a saved job runs unless the user picks another.
    Command lastCommand() const { return m_lastCommand; }
    // The job the window is set to do, running `command`, to be saved at `path`.
    Job currentJob(Command command, const QString& path) const;
    // Sets the file list, the texts, the options and the text-set items as `job`, opened from
    // `path`, holds them, as if the user had typed them; the folders and list files it names
    // are read now.
    void applyJob(const Job& job, const QString& path);

private:
    void setUpJobs();
    void addJobInputs(const std::vector<RunInput>& inputs);
    Command m_lastCommand = Command::All;
    // The job file opened last and the output it names, which the window neither shows nor
    // changes: a job saved again to that file keeps it, a job saved elsewhere has none.
    QString m_openedJobPath;
    JobOutputFormat m_jobOutput = JobOutputFormat::None;
    QString m_jobOutputPath;
};

}  // namespace tallowin
