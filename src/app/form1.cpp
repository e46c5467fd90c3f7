/*
 * Main window. It builds the input file list, the extraction options, the Extract command grid,
 * the results list with its status line, and the progress bar with Stop; other setup calls then
 * add their buttons, and tab order is arranged last. Each option and text box writes its value to
 * the settings as it changes and refreshes any run in progress. Progress and the Stop button
 * follow the shared LongOperations signals. Form_Load restores settings, column headers and the
 * window place; closing saves the layout, sets AppClosing and ends the program.
 */
#include "app/form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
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
const QString kFileListTooltip =
    u"Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names."_s;
const QString kResultListTooltip =
    u"Double-click item to remove it. Move | line to right and out of window to reveal full names."_s;

constexpr int kFileColumnTwips = 6700;
constexpr int kResultsAtStartTwips = 7300;

ReportListView* MakeListView(const QString& name, RowTableModel* model, const QString& tooltip) {
    auto* view = new ReportListView;
    view->setObjectName(name);
    view->setModel(model);
    view->setAlternatingRowColors(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setToolTip(tooltip);
    return view;
}

QLineEdit* MakeTextBox(const QString& name, const QString& purpose) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setPlaceholderText(purpose);
    // Twenty average characters keep a box usable when the grid narrows.
    box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 20);
    return box;
}

// Every widget of a grid that takes focus, row by row, left to right.
QWidgetList FocusableInReadingOrder(const QGridLayout* grid) {
    QWidgetList widgets;
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QLayoutItem* item = grid->itemAtPosition(row, column);
            QWidget* widget = item != nullptr ? item->widget() : nullptr;
            // A widget spanning several cells is found at each of them; the contains check lists
            // it only once, at its first cell in reading order.
            if (widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) &&
                !widgets.contains(widget)) {
                widgets.append(widget);
            }
        }
    }
    return widgets;
}

}  // namespace

// The order matters: buildWindow creates every control the later calls connect or fill, and
// arrangeTabOrder runs last because it reads the grids after the other calls have added their
// buttons.
Form1::Form1(Platform& platform, QWidget* parent) : QWidget(parent), m_platform(platform) {
    m_resultModel.setCheckable(true);
    m_progressText = kProgressRestCaption;
    buildWindow();
    connectHandlers();
    setUpInputFileList();
    addLineCommandsAndResultOperations();
    buildHelpAndWindowButtons();
    setUpExports();
    setUpJobs();
    setUpResultsTable();
    arrangeTabOrder();
}

Form1::~Form1() {
    // Gives back the application override cursor if this window still holds the wait cursor, so
    // the pointer is not left busy.
    setBusyPointer(false);
}

void Form1::buildWindow() {
    setObjectName(u"Form1"_s);
    // Room for the title bar and a panel on a small screen.
    resize(QSize(1100, 760).boundedTo(screen()->availableGeometry().size() * 9 / 10));

    ListView1 = MakeListView(u"ListView1"_s, &m_inputFileModel, kFileListTooltip);
    ListView1->setTextElideMode(Qt::ElideMiddle);  // a long path keeps its file name in view
    ListView1->setShowsPaths(true);
    ListView1->setEmptyHint(u"Drop files or folders here, or add them with the buttons below."_s);
    auto* fileGroup = new QGroupBox(u"Input Files"_s);
    auto* fileLayout = new QVBoxLayout(fileGroup);
    fileLayout->addWidget(ListView1, 1);
    m_fileButtons = new QGridLayout;
    fileLayout->addLayout(m_fileButtons);

    Frame2 = new QGroupBox(u"Extraction Options"_s);
    Frame2->setObjectName(u"Frame2"_s);
    Check1 = new QCheckBox(u"Remove duplicate results"_s);
    Check1->setObjectName(u"Check1"_s);
    Check14 = new QCheckBox(u"Show source filename next to extracted text"_s);
    Check14->setObjectName(u"Check14"_s);
    auto* optionsLayout = new QVBoxLayout(Frame2);
    optionsLayout->addWidget(Check1);
    optionsLayout->addWidget(Check14);

    auto* commandGroup = new QGroupBox(u"Extract"_s);
    m_commandGrid = new QGridLayout(commandGroup);
    // Column 2 holds the text boxes and takes all spare width.
    m_commandGrid->setColumnStretch(2, 1);
    PushButton13 = MakeButton(this, u"PushButton13"_s, EntryOf(Command::All).caption,
                              &Form1::PushButton13_Click);
    m_commandGrid->addWidget(PushButton13, 0, 1);
    Text1 = MakeTextBox(u"Text1"_s, u"Text to find (case is ignored)"_s);
    Text2 = MakeTextBox(u"Text2"_s, u"Text to leave out (case is ignored)"_s);
    Text5 = MakeTextBox(u"Text5"_s, u"Line numbers, e.g. 1,3,4"_s);
    m_commandGrid->addWidget(Text1, 1, 2);
    m_commandGrid->addWidget(Text2, 2, 2);
    m_commandGrid->addWidget(Text5, 3, 2);

    auto* rightColumn = new QWidget;
    auto* rightLayout = new QVBoxLayout(rightColumn);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(Frame2);
    rightLayout->addWidget(commandGroup);
    rightLayout->addStretch(1);

    auto* top = m_topSplit = new QSplitter(Qt::Horizontal);
    top->setChildrenCollapsible(false);
    top->addWidget(fileGroup);
    top->addWidget(rightColumn);
    top->setStretchFactor(0, 1);
    top->setStretchFactor(1, 1);

    ListView2 = MakeListView(u"ListView2"_s, &m_resultModel, kResultListTooltip);
    auto* resultGroup = new QGroupBox(u"Results"_s);
    auto* resultLayout = new QVBoxLayout(resultGroup);
    resultLayout->addWidget(ListView2, 1);
    StatusLine = new QLabel;
    StatusLine->setObjectName(u"StatusLine"_s);
    resultLayout->addWidget(StatusLine);
    m_resultButtons = new QGridLayout;
    resultLayout->addLayout(m_resultButtons);

    auto* split = m_mainSplit = new QSplitter(Qt::Vertical);
    split->setChildrenCollapsible(false);
    split->addWidget(top);
    split->addWidget(resultGroup);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(true);
    ProgressBar1->setAlignment(Qt::AlignCenter);
    ProgressBar1->setFormat(kProgressRestCaption);
    ProgressBar1->setValue(0);
    StopButton = MakeButton(this, u"StopButton"_s, u"Stop"_s, &Form1::StopButton_Click);
    // Enabled only while an operation runs (see followLongOperations).
    StopButton->setEnabled(false);
    StopButton->setToolTip(u"Stop what is running (Esc)"_s);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(ProgressBar1, 1);
    progressRow->addWidget(StopButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(progressRow);
}

// The buttons of each group are created by the feature they belong to; Tab follows the
// window's reading order instead of the order of creation.
void Form1::arrangeTabOrder() {
    QWidgetList order{ListView1};
    order += FocusableInReadingOrder(m_fileButtons);
    order += {Check1, Check14};
    QWidgetList commands = FocusableInReadingOrder(m_commandGrid);
    // The job buttons share the first row with "Extract All Lines".
    const qsizetype afterAll = commands.indexOf(PushButton13) + 1;
    commands.insert(afterAll, SaveJobButton);
    commands.insert(afterAll, OpenJobButton);
    order += commands;
    order += ListView2;
    order += FocusableInReadingOrder(m_resultButtons);
    order += StopButton;
    ChainTabOrder(order);
}

void Form1::connectHandlers() {
    // toggled writes the setting, while the stateChanged connection below refreshes the run; a
    // single click fires both.
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    connect(Check14, &QCheckBox::toggled, this, [this] { Check14_Click(); });
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(Text2, &QLineEdit::textChanged, this, [this] { Text2_Change(); });
    connect(Text5, &QLineEdit::textChanged, this, [this] { Text5_Change(); });
    // A run going on takes every change of its texts and options from its next line.
    for (QCheckBox* option : {Check1, Check14}) {
        connect(option, &QCheckBox::stateChanged, this, [this] { m_runs.refresh(); });
    }
    for (QLineEdit* box : {Text1, Text2, Text5}) {
        connect(box, &QLineEdit::textChanged, this, [this] { m_runs.refresh(); });
    }
    connect(&m_inputFileModel, &RowTableModel::columnWidthChanged, this,
            [this](int column, int twips) { applyColumnWidth(ListView1, column, twips); });
    connect(&m_resultModel, &RowTableModel::columnWidthChanged, this,
            [this](int column, int twips) { applyColumnWidth(ListView2, column, twips); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Here Esc only stops; unlike CommandWindow, it never hides the main window.
    connect(escape, &QShortcut::activated, this, [this] { StopButton_Click(); });
    followLongOperations();
}

void Form1::followLongOperations() {
    LongOperations& operations = m_platform.operations;
    // Taken from the current state, so a window built while an operation already runs starts with
    // Stop enabled.
    StopButton->setEnabled(operations.anyRunning());
    connect(&operations, &LongOperations::runningChanged, this, [this](bool running) {
        StopButton->setEnabled(running);
        // When a run ends while the status line shows the results as busy, the status line is
        // refreshed.
        if (!running && m_showsResultsBusy) {
            updateStatusLine();
        }
        // A new run clears a stop summary left on the bar, going back to 0 and the rest caption.
        if (running && m_showsStopped) {
            setProgressValue(0);
            setProgressText(kProgressRestCaption);
        }
    });
    connect(&operations, &LongOperations::operationStopped, this, [this](const QString& summary) {
        setProgressValue(0);
        // setProgressText clears m_showsStopped, so the flag must be set after that call.
        setProgressText(summary);
        m_showsStopped = true;
    });
}

void Form1::StopButton_Click() {
    m_platform.operations.requestStop();
}

void Form1::applyColumnWidth(ReportListView* view, int column, int widthTwips) {
    // A width the user gave a column outlasts the command's own (the last column fills the
    // rest of the width whatever it is given).
    const QList<int>& userWidths = view == ListView1 ? m_fileColumnWidths : m_resultColumnWidths;
    // Example: with user widths {300}, column 0 gets 300 pixels and column 1 gets its command
    // width converted from twips.
    view->header()->resizeSection(
        column, column < userWidths.size() ? userWidths[column] : TwipsToPixels(widthTwips, view));
}

bool Form1::removeDuplicates() const {
    // A partly checked box counts as ticked here, while showSourceFilename needs a full tick.
    return Check1->checkState() != Qt::Unchecked;
}

bool Form1::showSourceFilename() const {
    return Check14->checkState() == Qt::Checked;
}

void Form1::setProgressValue(double percent) {
    m_progressValue = percent;
    // The bar takes whole percents within 0 to 100: 42.9 shows 42, 140 shows 100 and -3 shows 0.
    // m_progressValue keeps the raw value.
    ProgressBar1->setValue(int(qBound(0.0, percent, 100.0)));
}

void Form1::setProgressText(const QString& text) {
    m_progressText = text;
    // Any new text replaces a stop summary, so the start of the next run does not reset it.
    m_showsStopped = false;
    // QProgressBar treats '%' as the start of a placeholder.
    QString shown = text;
    // Example: "50% done" is set as "50%% done" and shows as typed.
    ProgressBar1->setFormat(shown.replace(u'%', u"%%"_s));
}

void Form1::showProgressNow(double percent, const QString& text) {
    setProgressValue(percent);
    setProgressText(text);
    // repaint paints at once, so the bar updates even while a long step keeps the event loop from
    // running.
    ProgressBar1->repaint();
}

void Form1::setBusyPointer(bool busy) {
    // Each busy state makes one override push and one pop; the equality check keeps repeated calls
    // from stacking wait cursors.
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

void Form1::setResultTableEnabled(bool enabled) {
    ListView2->setEnabled(enabled);
}

void Form1::Form_Load() {
    // The steps are handed to the trap in this order, so the columns exist before the options and
    // texts are read back.
    ErrorTrap trap(m_platform.errors, u"Form1.Form_Load"_s);
    trap.step(100, [&] { ApplySkin(); });
    trap.step(102, [&] { AppClosing = false; });
    trap.step(104, [&] { m_handPointer = LoadHandPointer(m_platform.programFolder); });
    trap.step(106, [&] { MaybeOpenWebsite(); });
    trap.step(108, [&] {
        // Sample files are recorded only while the settings keep no snapshot.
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
        m_inputFiles.clearColumns();
        m_inputFiles.appendColumn(u"File(s)"_s, kFileColumnTwips);
    });
    trap.step(116, [&] {
        m_results.clearColumns();
        m_results.appendColumn(kResultsCaption, kResultsAtStartTwips);
    });
    trap.step(118, [&] {
        // Check14 is ticked only by a stored 1, Check1 by any nonzero number: a stored 2 ticks
        // Check1 but not Check14. A change fires the toggled handlers, which write the value back
        // as 1 or 0.
        Check14->setChecked(m_platform.settings.read(u"Check14"_s, u"0"_s).toInt() == 1);
        Check1->setChecked(m_platform.settings.read(u"Check1"_s, u"0"_s).toInt() != 0);
    });
    trap.step(120, [&] {
        // setText fires the change handlers, so each restored text is written back as it is and
        // any run is refreshed.
        Text1->setText(m_platform.settings.read(u"Text1"_s, {}));
        Text2->setText(m_platform.settings.read(u"Text2"_s, {}));
        Text5->setText(m_platform.settings.read(u"Text5"_s, {}));
    });
    trap.step(122, [&] { ApplyHandPointer(this, m_handPointer); });
    // Reads the window place and the column widths; divider sizes wait for showEvent.
    trap.step(124, [&] { restoreLayout(); });
}

void Form1::saveLayout() {
    SettingsStore& settings = m_platform.settings;
    // A maximized window keeps the place it goes back to.
    settings.write(kWindowPlaceKey,
                   RectText(isMaximized() || isFullScreen() ? normalGeometry() : geometry()));
    settings.write(kTopDividerKey, NumbersText(m_topSplit->sizes()));
    settings.write(kMainDividerKey, NumbersText(m_mainSplit->sizes()));
    for (const auto& [view, key] :
         {std::pair{ListView1, kFileColumnsKey}, std::pair{ListView2, kResultColumnsKey}}) {
        // The last column fills the rest; with one column there is no width of the user's.
        QList<int> widths;
        // Three columns store two widths, because the last column fills the rest.
        for (int k = 0; k + 1 < view->header()->count(); ++k) {
            widths.append(view->header()->sectionSize(k));
        }
        // A one-column list writes nothing, so the widths stored before stay in place.
        if (!widths.isEmpty()) {
            settings.write(key, NumbersText(widths));
        }
    }
}

void Form1::restoreLayout() {
    SettingsStore& settings = m_platform.settings;
    const std::optional<QRect> place = ParseRect(settings.read(kWindowPlaceKey, {}));
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.append(screen->availableGeometry());
    }
    // A place on a screen that is no longer there is forgotten: the window opens as new.
    if (place && ReachableOnScreens(*place, screens)) {
        setGeometry(*place);
    }
    // applyColumnWidth consults these lists whenever a model announces a column width.
    m_fileColumnWidths = ParseNumbers(settings.read(kFileColumnsKey, {}));
    m_resultColumnWidths = ParseNumbers(settings.read(kResultColumnsKey, {}));
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_dividersRestored) {
        return;
    }
    // Divider positions only hold once the window has its size.
    m_dividersRestored = true;
    for (const auto& [split, key] :
         {std::pair{m_topSplit, kTopDividerKey}, std::pair{m_mainSplit, kMainDividerKey}}) {
        const QList<int> sizes = ParseNumbers(m_platform.settings.read(key, {}));
        // Example: "300,500" fits a two-pane splitter; a stored list of any other length is
        // ignored and the stretch factors stay.
        if (sizes.size() == split->count()) {
            split->setSizes(sizes);
        }
    }
}

void Form1::ApplySkin() {
    // The back colour is applied only when that file is present in the program folder.
    if (!QFileInfo::exists(m_platform.programFolder + u"/x/o.cjs"_s)) {
        return;
    }
    ApplyFormBackColor(this);
}

void Form1::MaybeOpenWebsite() {
    if (m_platform.random.percent() == 7) {
        m_platform.shell.open(QUrl(kWebsite));
    }
}

void Form1::Form_QueryUnload() {
    ErrorTrap trap(m_platform.errors, u"Form1.Form_QueryUnload"_s);
    // The layout is saved before anything else, while the window still has its geometry.
    trap.step(98, [&] { saveLayout(); });
    // With AppClosing set, CommandWindow::hideOrClose accepts close requests instead of hiding.
    trap.step(100, [&] { AppClosing = true; });
    trap.step(102, [&] { QCoreApplication::processEvents(); });
    trap.step(104, [&] { QCoreApplication::processEvents(); });
}

void Form1::Form_Unload() {
    // Ends the program; the other windows go with it. A command still running inside its
    // own event passes would otherwise carry on unseen, so the process then ends at once
    // (every setting was written when it changed).
    if (IsBusy || m_busyPointer) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    closeMarkerAndTextSetWindows();
    QCoreApplication::exit(0);
}

void Form1::closeEvent(QCloseEvent* event) {
    Form_QueryUnload();
    // The close is always accepted; Form_Unload then ends the program, or the process when a
    // command is still busy.
    event->accept();
    Form_Unload();
}

void Form1::Check1_Click() {
    // Stored as 1 or 0, the values Form_Load reads back.
    m_platform.settings.write(u"Check1"_s, Check1->isChecked() ? u"1"_s : u"0"_s);
}

void Form1::Check14_Click() {
    m_platform.settings.write(u"Check14"_s, Check14->isChecked() ? u"1"_s : u"0"_s);
}

void Form1::Text1_Change() {
    // Written on every keystroke, so nothing is left to save on exit.
    m_platform.settings.write(u"Text1"_s, Text1->text());
}

void Form1::Text2_Change() {
    m_platform.settings.write(u"Text2"_s, Text2->text());
}

void Form1::Text5_Change() {
    m_platform.settings.write(u"Text5"_s, Text5->text());
}

void Form1::PushButton13_Click() {
    // A refused click leaves m_lastCommand as it was.
    if (refusedWhileResultsInUse()) {
        return;
    }
    m_lastCommand = Command::All;
    // IsBusy is passed by address, so the run reads the shared flag as it stands at each moment.
    m_runs.run(Command::All, {*this, m_platform, &IsBusy}, u"Form1.PushButton13_Click"_s);
}

}  // namespace tallowin
