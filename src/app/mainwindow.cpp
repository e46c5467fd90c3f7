/*
 * Builds the main window from three panels in two splitters above a progress bar and a Stop
 * button, routes each panel's signals to the window's handlers, and runs the window's life from
 * load to close. The layout (window place, dividers, column widths) is read back in load and
 * showEvent and written in prepareToClose. The progress bar, the Stop button and the status line
 * follow the platform's long operations through signals. m_showsStopped and m_busyPointer carry
 * state between the progress setters and those handlers. The line commands are handed to m_runs,
 * and two commands open their own windows instead.
 */
#include "app/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "app/appstate.h"
#include "app/commandpanel.h"
#include "app/filelistpanel.h"
#include "app/resultspanel.h"
#include "app/windowlayout.h"
#include "app/windowlook.h"
#include "core/errortrap.h"
#include "extract/commandtable.h"
#include "filelist/samplefiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

const QString kTitle = u"Tallowin"_s;
const QString kWebsite = u"https://quenby.example/"_s;
constexpr int kFileColumnTwips = 6700;
constexpr int kResultsAtStartTwips = 7300;

}  // namespace

MainWindow::MainWindow(Platform& platform, QWidget* parent)
    : QWidget(parent), m_platform(platform) {
    // The progress text is set before buildWindow, so the stored text and the bar's format start
    // equal.
    m_resultModel.setCheckable(true);
    m_progressText = kProgressRestCaption;
    buildWindow();
    connectPanels();
    // Must follow buildWindow, because it reads and enables m_stopButton; the tab order likewise
    // needs the panels to exist.
    followLongOperations();
    arrangeTabOrder();
}

MainWindow::~MainWindow() {
    // Pops the override cursor if the window is destroyed while still busy, so the application's
    // cursor stack is left balanced.
    setBusyPointer(false);
}

void MainWindow::buildWindow() {
    setObjectName(u"Form1"_s);
    // Room for the title bar and a panel on a small screen.
    resize(QSize(1100, 760).boundedTo(screen()->availableGeometry().size() * 9 / 10));

    m_filePanel = new FileListPanel(m_inputFileModel, *this, m_platform.programFolder);
    m_commandPanel = new CommandPanel(m_platform.settings);
    m_resultsPanel = new ResultsPanel(m_resultModel);

    auto* top = m_topSplit = new QSplitter(Qt::Horizontal);
    top->setChildrenCollapsible(false);
    top->addWidget(m_filePanel);
    top->addWidget(m_commandPanel);
    top->setStretchFactor(0, 1);
    top->setStretchFactor(1, 1);

    auto* split = m_mainSplit = new QSplitter(Qt::Vertical);
    split->setChildrenCollapsible(false);
    split->addWidget(top);
    split->addWidget(m_resultsPanel);
    // The results get three parts of the height for every two of the upper row.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(u"ProgressBar1"_s);
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(true);
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_progressBar->setFormat(kProgressRestCaption);
    m_progressBar->setValue(0);
    m_stopButton = MakeButton(this, u"StopButton"_s, u"Stop"_s, &MainWindow::stopRunning);
    m_stopButton->setEnabled(false);
    m_stopButton->setToolTip(u"Stop what is running (Esc)"_s);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progressBar, 1);
    progressRow->addWidget(m_stopButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(progressRow);
}

// Tab follows the window's reading order: the file list, the commands, the results, Stop.
void MainWindow::arrangeTabOrder() {
    ChainTabOrder(m_filePanel->tabOrder() + m_commandPanel->tabOrder() +
                  m_resultsPanel->tabOrder() + QWidgetList{m_stopButton});
}

void MainWindow::connectPanels() {
    FileListPanel* files = m_filePanel;
    connect(files, &FileListPanel::addFilesClicked, this, &MainWindow::addCsvFiles);
    connect(files, &FileListPanel::addFolderClicked, this, &MainWindow::addFolder);
    connect(files, &FileListPanel::loadListClicked, this, &MainWindow::loadFileList);
    connect(files, &FileListPanel::clearClicked, this, &MainWindow::clearFileList);
    connect(files, &FileListPanel::removeContainingClicked, this,
            &MainWindow::removeFilenamesContaining);
    connect(files, &FileListPanel::removeNotContainingClicked, this,
            &MainWindow::removeFilenamesNotContaining);
    connect(files, &FileListPanel::loadSamplesClicked, this, &MainWindow::loadSampleFiles);
    connect(files, &FileListPanel::contactClicked, this, &MainWindow::showContact);
    connect(files, &FileListPanel::removeSelectedAsked, this, &MainWindow::removeSelectedFile);
    connect(files, &FileListPanel::pathsDropped, this, &MainWindow::addDroppedPaths);

    CommandPanel* commands = m_commandPanel;
    connect(commands, &CommandPanel::commandClicked, this, &MainWindow::commandClicked);
    connect(commands, &CommandPanel::helpClicked, this, &MainWindow::helpClicked);
    connect(commands, &CommandPanel::openJobClicked, this, &MainWindow::openJob);
    connect(commands, &CommandPanel::saveJobClicked, this, &MainWindow::saveJob);
    // A run going on takes every change of its texts and options from its next line.
    connect(commands, &CommandPanel::descriptionChanged, this, [this] { m_runs.refresh(); });
    connect(commands, &CommandPanel::fieldReadingChanged, this, &MainWindow::refillSearchColumns);

    ResultsPanel* results = m_resultsPanel;
    connect(results, &ResultsPanel::removeContainingClicked, this,
            &MainWindow::removeResultsContaining);
    connect(results, &ResultsPanel::removeNotContainingClicked, this,
            &MainWindow::removeResultsNotContaining);
    connect(results, &ResultsPanel::clearClicked, this, &MainWindow::clearResults);
    connect(results, &ResultsPanel::copyClicked, this, &MainWindow::copyResultsToClipboard);
    connect(results, &ResultsPanel::saveAsTextClicked, this, &MainWindow::saveResultsAsText);
    connect(results, &ResultsPanel::saveAsCsvClicked, this, &MainWindow::saveResultsAsCsv);
    connect(results, &ResultsPanel::spreadsheetClicked, this, &MainWindow::exportToSpreadsheet);
    connect(results, &ResultsPanel::rowDoubleClicked, this, &MainWindow::removeDoubleClickedResult);
    connect(results, &ResultsPanel::menuAsked, this, &MainWindow::showResultsMenu);
    connect(results, &ResultsPanel::columnClicked, this, &MainWindow::sortByColumn);
    connect(results, &ResultsPanel::removeSelectedAsked, this, &MainWindow::removeSelectedResults);
    connect(results, &ResultsPanel::flipChecksAsked, this,
            [this] { changeResultChecks(RowList::CheckChange::Invert, true); });
    // Each change in the results' row count refreshes the status line. A reset also clears the
    // sort marker, since -1 with step 0 means no column is sorted.
    const auto update = [this] { updateStatusLine(); };
    connect(&m_resultModel, &RowTableModel::rowsInserted, this, update);
    connect(&m_resultModel, &RowTableModel::rowsRemoved, this, update);
    connect(&m_resultModel, &RowTableModel::modelReset, this, update);
    connect(&m_resultModel, &RowTableModel::modelReset, this, [this] { showSortState(-1, 0); });
    // Run once here so the status line is right before any row changes.
    updateStatusLine();

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &MainWindow::stopRunning);
}

void MainWindow::commandClicked(Command command) {
    switch (command) {
        case Command::All:
            extractAllLines();
            break;
        case Command::Containing:
            extractContaining();
            break;
        case Command::NotContaining:
            extractNotContaining();
            break;
        case Command::Numbers:
            extractLinesByNumber();
            break;
        case Command::Between:
            // Between and TextSet open a window of their own rather than running at once.
            showMarkerWindow();
            break;
        case Command::TextSet:
            showTextSetWindow();
            break;
    }
}

void MainWindow::helpClicked(Command command) {
    // Only these three commands have help; a help click for any other command does nothing.
    if (command == Command::Numbers) {
        showLineNumbersHelp();
    } else if (command == Command::Between) {
        showMarkersHelp();
    } else if (command == Command::TextSet) {
        showTextSetHelp();
    }
}

void MainWindow::followLongOperations() {
    LongOperations& operations = m_platform.operations;
    // Reads the current state because an operation may already be running before the signal is
    // connected.
    m_stopButton->setEnabled(operations.anyRunning());
    connect(&operations, &LongOperations::runningChanged, this, [this](bool running) {
        m_stopButton->setEnabled(running);
        if (!running && m_showsResultsBusy) {
            updateStatusLine();
        }
        // A new run starting while the bar still shows a stop summary clears that summary.
        if (running && m_showsStopped) {
            setProgressValue(0);
            setProgressText(kProgressRestCaption);
        }
    });
    connect(&operations, &LongOperations::operationStopped, this, [this](const QString& summary) {
        // The flag is set after setProgressText, because setProgressText clears it; in the other
        // order the summary would never count as shown.
        setProgressValue(0);
        setProgressText(summary);
        m_showsStopped = true;
    });
}

void MainWindow::stopRunning() {
    m_platform.operations.requestStop();
}

bool MainWindow::removeDuplicates() const {
    return m_commandPanel->removeDuplicates();
}

bool MainWindow::showSourceFilename() const {
    return m_commandPanel->showSourceFilename();
}

void MainWindow::setProgressValue(double percent) {
    m_progressValue = percent;
    // The bar gets a clamped integer while m_progressValue keeps the raw value. For example, 123.4
    // shows as 100, -5 as 0, and 42.9 as 42.
    m_progressBar->setValue(int(qBound(0.0, percent, 100.0)));
}

void MainWindow::setProgressText(const QString& text) {
    m_progressText = text;
    m_showsStopped = false;
    // QProgressBar treats '%' as the start of a placeholder.
    QString shown = text;
    // Only the copy is escaped, so m_progressText keeps the raw text. For example, "50% done" is
    // stored as is and set as the format "50%% done".
    m_progressBar->setFormat(shown.replace(u'%', u"%%"_s));
}

void MainWindow::showProgressNow(double percent, const QString& text) {
    setProgressValue(percent);
    setProgressText(text);
    // Repaints at once, so the bar updates even when the caller does not return to the event loop
    // first.
    m_progressBar->repaint();
}

void MainWindow::setBusyPointer(bool busy) {
    // Qt stacks override cursors, so repeated calls with the same value are ignored; each set is
    // then matched by exactly one restore.
    if (busy == m_busyPointer) {
        return;
    }
    m_busyPointer = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void MainWindow::setResultTableEnabled(bool enabled) {
    m_resultsPanel->setTableEnabled(enabled);
}

void MainWindow::load() {
    ErrorTrap trap(m_platform.errors, u"Form1.Form_Load"_s);
    trap.step(100, [&] { applySkin(); });
    trap.step(102, [&] { AppClosing = false; });
    // The hand pointer is loaded here and only applied to the window at a later step, once the
    // panels are set up.
    trap.step(104, [&] { m_handPointer = LoadHandPointer(m_platform.programFolder); });
    trap.step(106, [&] { maybeOpenWebsite(); });
    trap.step(108, [&] {
        // Sample files are recorded only when no snapshot is stored yet, which is normally the
        // first start.
        if (m_platform.settings.read(kSnapshotKey, {}).isEmpty()) {
            RecordSampleFiles(m_platform);
        }
    });
    trap.step(110, [&] {
        setWindowTitle(kTitle);
        setWindowIcon(QApplication::windowIcon());
    });
    trap.step(112, [&] { m_platform.shortTitle = SetShortTitle(kTitle); });
    trap.step(114, [&] {
        // The columns are cleared before one is appended, so running load again cannot stack a
        // second column.
        m_inputFiles.clearColumns();
        m_inputFiles.appendColumn(u"File(s)"_s, kFileColumnTwips);
    });
    trap.step(116, [&] {
        m_results.clearColumns();
        m_results.appendColumn(kResultsCaption, kResultsAtStartTwips);
    });
    trap.step(118, [&] { m_commandPanel->restoreOptions(); });
    trap.step(120, [&] { m_commandPanel->restoreTexts(); });
    trap.step(122, [&] { ApplyHandPointer(this, m_handPointer); });
    trap.step(124, [&] { restoreLayout(); });
}

void MainWindow::saveLayout() {
    SettingsStore& settings = m_platform.settings;
    // A maximized window keeps the place it goes back to.
    settings.write(kWindowPlaceKey,
                   RectText(isMaximized() || isFullScreen() ? normalGeometry() : geometry()));
    settings.write(kTopDividerKey, NumbersText(m_topSplit->sizes()));
    settings.write(kMainDividerKey, NumbersText(m_mainSplit->sizes()));
    // The last column fills the rest; with one column there is no width of the user's.
    for (const auto& [widths, key] :
         {std::pair{m_filePanel->columnWidths(), kFileColumnsKey},
          std::pair{m_resultsPanel->columnWidths(), kResultColumnsKey}}) {
        if (!widths.isEmpty()) {
            settings.write(key, NumbersText(widths));
        }
    }
}

void MainWindow::restoreLayout() {
    SettingsStore& settings = m_platform.settings;
    // A missing or unparsable place gives no value, and the window keeps the size buildWindow gave
    // it.
    const std::optional<QRect> place = ParseRect(settings.read(kWindowPlaceKey, {}));
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.append(screen->availableGeometry());
    }
    // A place on a screen that is no longer there is forgotten: the window opens as new.
    if (place && ReachableOnScreens(*place, screens)) {
        setGeometry(*place);
    }
    m_filePanel->setRememberedColumnWidths(ParseNumbers(settings.read(kFileColumnsKey, {})));
    m_resultsPanel->setRememberedColumnWidths(ParseNumbers(settings.read(kResultColumnsKey, {})));
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_dividersRestored) {
        return;
    }
    // Divider positions only hold once the window has its size.
    m_dividersRestored = true;
    for (const auto& [split, key] :
         {std::pair{m_topSplit, kTopDividerKey}, std::pair{m_mainSplit, kMainDividerKey}}) {
        const QList<int> sizes = ParseNumbers(m_platform.settings.read(key, {}));
        if (sizes.size() == split->count()) {
            split->setSizes(sizes);
        }
    }
}

void MainWindow::applySkin() {
    // The skin applies only when a given file exists under the program folder; otherwise the
    // window keeps its default look.
    if (!QFileInfo::exists(m_platform.programFolder + u"/x/o.cjs"_s)) {
        return;
    }
    ApplyFormBackColor(this);
}

void MainWindow::maybeOpenWebsite() {
    // The site opens only when the random draw equals 7, so how often that happens depends on the
    // range percent() draws from.
    if (m_platform.random.percent() == 7) {
        m_platform.shell.open(QUrl(kWebsite));
    }
}

void MainWindow::prepareToClose() {
    ErrorTrap trap(m_platform.errors, u"Form1.Form_QueryUnload"_s);
    // The layout is saved first, while the window still has its final geometry and splitter sizes.
    trap.step(98, [&] { saveLayout(); });
    trap.step(100, [&] { AppClosing = true; });
    // Gives pending events two chances to run after AppClosing is set and before the program ends.
    trap.step(102, [&] { QCoreApplication::processEvents(); });
    trap.step(104, [&] { QCoreApplication::processEvents(); });
}

void MainWindow::endProgram() {
    // Ends the program; the other windows go with it. A command still running inside its
    // own event passes would otherwise carry on unseen, so the process then ends at once
    // (every setting was written when it changed).
    if (m_lineCommandRunning || m_busyPointer) {
        // _Exit skips destructors and atexit handlers, so open C streams are flushed by hand
        // first.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    // Only reached when nothing is running; the two command windows are closed before the event
    // loop ends.
    closeMarkerAndTextSetWindows();
    QCoreApplication::exit(0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    prepareToClose();
    // The close is accepted unconditionally; endProgram then decides between a normal exit and an
    // immediate one.
    event->accept();
    endProgram();
}

void MainWindow::extractAllLines() {
    if (refusedWhileResultsInUse()) {
        return;
    }
    // The command is recorded before the run, so a job saved afterwards names it even if the run
    // is refused or stopped.
    m_lastCommand = Command::All;
    // The shared flag is passed by address, so the run can mark this window's line commands as
    // busy. That flag is what makes a second click refused and what endProgram checks.
    m_runs.run(Command::All, {*this, m_platform, &m_lineCommandRunning},
               u"Form1.PushButton13_Click"_s);
}

}  // namespace tallowin
