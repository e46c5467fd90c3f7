/*
 * The marker window for the Between command: two line edits hold the start and end markers, and
 * each change writes that marker to the settings and refreshes the shared window runs. load
 * applies the look and fills both boxes from the settings, so it runs after construction.
 * Extraction first emits extractionStarted and then runs Between through WindowRuns, with the host
 * as the window it works for. Help and close each run under their own error trap.
 */
#include "app/markerwindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/appstate.h"
#include "app/windowlook.h"
#include "core/errortrap.h"
#include "extract/commandtable.h"
#include "extract/helptexts.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// The edit becomes the frame's only child through a vertical layout, under the marker's caption.
QGroupBox* MakeFrame(const QString& name, const QString& caption, QLineEdit* content) {
    auto* frame = new QGroupBox(caption);
    frame->setObjectName(name);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(content);
    return frame;
}

}  // namespace

MarkerWindow::MarkerWindow(ExtractionHost& host, WindowRuns& runs, Platform& platform)
    : CommandWindow(platform, u"Form2"_s, EntryOf(Command::Between).caption),
      m_host(host),
      m_runs(runs) {
    buildWindow();
    connectHandlers();
}

void MarkerWindow::buildWindow() {
    // Form and control names are set as object names, here and on each widget below.
    m_helpButton = MakeButton(this, u"PushButton11"_s, u"Help"_s, &MarkerWindow::showHelp);
    m_startMarker = new QLineEdit;
    m_startMarker->setObjectName(u"Text3"_s);
    m_startFrame = MakeFrame(u"Frame2"_s, u"Start with (X)"_s, m_startMarker);
    m_endMarker = new QLineEdit;
    m_endMarker->setObjectName(u"Text4"_s);
    m_endFrame = MakeFrame(u"Frame1"_s, u"End with (Y)"_s, m_endMarker);
    m_startButton =
        MakeButton(this, u"PushButton4"_s, u"Start Extracting"_s, &MarkerWindow::startExtracting);
    m_closeButton =
        MakeButton(this, u"PushButton1"_s, u"Close This Window"_s, &MarkerWindow::closeWindow);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_helpButton);
    bottomRow->addStretch(1);
    bottomRow->addWidget(m_startButton);
    bottomRow->addWidget(m_stopButton);
    bottomRow->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_startFrame);
    layout->addWidget(m_endFrame);
    layout->addStretch(1);
    layout->addLayout(bottomRow);
    // 460 pixels wide, with the height from the laid-out hint so both frames and the button row
    // fit.
    resize(460, sizeHint().height());
}

void MarkerWindow::connectHandlers() {
    connect(m_startMarker, &QLineEdit::textChanged, this, [this] { startMarkerChanged(); });
    connect(m_endMarker, &QLineEdit::textChanged, this, [this] { endMarkerChanged(); });
    // Enter in either marker box extracts.
    connect(m_startMarker, &QLineEdit::returnPressed, this, [this] { startExtracting(); });
    connect(m_endMarker, &QLineEdit::returnPressed, this, [this] { startExtracting(); });
}

QString MarkerWindow::startMarker() const {
    return m_startMarker->text();
}

QString MarkerWindow::endMarker() const {
    return m_endMarker->text();
}

void MarkerWindow::setMarker(const QString& key, const QString& text) {
    (key == kStartMarkerKey ? m_startMarker : m_endMarker)->setText(text);
}

void MarkerWindow::load() {
    ErrorTrap trap(m_platform.errors, u"Form2.Form_Load"_s);
    trap.step(100, [&] { applyLook(); });
    // Filling the box emits textChanged, which writes the same value back to the settings.
    trap.step(102, [&] { m_startMarker->setText(m_platform.settings.read(kStartMarkerKey, {})); });
    trap.step(104, [&] { m_endMarker->setText(m_platform.settings.read(kEndMarkerKey, {})); });
}

void MarkerWindow::startMarkerChanged() {
    m_platform.settings.write(kStartMarkerKey, m_startMarker->text());
    m_runs.refresh();
}

void MarkerWindow::endMarkerChanged() {
    m_platform.settings.write(kEndMarkerKey, m_endMarker->text());
    m_runs.refresh();
}

void MarkerWindow::startExtracting() {
    Q_EMIT extractionStarted();
    // The signal goes out before the run, so the main window records Between even when the run
    // fails; m_running is the flag runStoppable keeps and isRunning reports.
    runStoppable(m_running, [&] {
        m_runs.run(Command::Between, {m_host, m_platform, &m_running, this},
                   u"Form2.PushButton4_Click"_s);
    });
}

void MarkerWindow::showHelp() {
    ErrorTrap trap(m_platform.errors, u"Form2.PushButton11_Click"_s);
    trap.step(100, [&] { ShowBetweenMarkersHelp(m_platform); });
}

void MarkerWindow::closeWindow() {
    ErrorTrap trap(m_platform.errors, u"Form2.PushButton1_Click"_s);
    trap.step(100, [&] { close(); });
}

}  // namespace tallowin
