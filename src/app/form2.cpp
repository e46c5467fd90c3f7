/*
 * Implements the marker window for the Between command, with one box for the start marker and one
 * for the end marker. Every edit is written to the settings at once and refreshes the runs, so
 * other code can read the markers from the settings while this window is closed. Form_Load fills
 * the boxes from those settings and must follow construction. The extract button emits
 * extractionStarted before handing the run to WindowRuns with the main window as host.
 */
#include "app/form2.h"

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

// The layout reparents the content box into the new group box.
QGroupBox* MakeFrame(const QString& name, const QString& caption, QLineEdit* content) {
    auto* frame = new QGroupBox(caption);
    frame->setObjectName(name);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(content);
    return frame;
}

}  // namespace

Form2::Form2(ExtractionHost& host, WindowRuns& runs, Platform& platform)
    : CommandWindow(platform, u"Form2"_s, EntryOf(Command::Between).caption),
      m_host(host),
      m_runs(runs) {
    // The handlers are connected only after the widgets exist, so building the window emits no
    // change signals.
    buildWindow();
    connectHandlers();
}

void Form2::buildWindow() {
    PushButton11 = MakeButton(this, u"PushButton11"_s, u"Help"_s, &Form2::PushButton11_Click);
    Text3 = new QLineEdit;
    Text3->setObjectName(u"Text3"_s);
    Frame2 = MakeFrame(u"Frame2"_s, u"Start with (X)"_s, Text3);
    Text4 = new QLineEdit;
    Text4->setObjectName(u"Text4"_s);
    Frame1 = MakeFrame(u"Frame1"_s, u"End with (Y)"_s, Text4);
    PushButton4 =
        MakeButton(this, u"PushButton4"_s, u"Start Extracting"_s, &Form2::PushButton4_Click);
    PushButton1 =
        MakeButton(this, u"PushButton1"_s, u"Close This Window"_s, &Form2::PushButton1_Click);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(PushButton11);
    bottomRow->addStretch(1);
    bottomRow->addWidget(PushButton4);
    bottomRow->addWidget(StopButton);
    bottomRow->addWidget(PushButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame2);
    layout->addWidget(Frame1);
    layout->addStretch(1);
    layout->addLayout(bottomRow);
    // The width is fixed at 460, and the height follows the layout's size hint.
    resize(460, sizeHint().height());
}

void Form2::connectHandlers() {
    connect(Text3, &QLineEdit::textChanged, this, [this] { Text3_Change(); });
    connect(Text4, &QLineEdit::textChanged, this, [this] { Text4_Change(); });
    // Enter in either marker box extracts.
    connect(Text3, &QLineEdit::returnPressed, this, [this] { PushButton4_Click(); });
    connect(Text4, &QLineEdit::returnPressed, this, [this] { PushButton4_Click(); });
}

QString Form2::startMarker() const {
    return Text3->text();
}

QString Form2::endMarker() const {
    return Text4->text();
}

void Form2::Form_Load() {
    ErrorTrap trap(m_platform.errors, u"Form2.Form_Load"_s);
    trap.step(100, [&] { applyLook(); });
    // Setting the text fires Text3_Change, which writes the same value back and refreshes the
    // runs.
    trap.step(102, [&] { Text3->setText(m_platform.settings.read(kStartMarkerKey, {})); });
    trap.step(104, [&] { Text4->setText(m_platform.settings.read(kEndMarkerKey, {})); });
}

void Form2::Text3_Change() {
    m_platform.settings.write(kStartMarkerKey, Text3->text());
    m_runs.refresh();
}

void Form2::Text4_Change() {
    m_platform.settings.write(kEndMarkerKey, Text4->text());
    m_runs.refresh();
}

void Form2::PushButton4_Click() {
    // The signal comes before the run, so the main window records Between even if the run fails.
    Q_EMIT extractionStarted();
    runStoppable(IsBusy, [&] {
        m_runs.run(Command::Between, {m_host, m_platform, &IsBusy, this},
                   u"Form2.PushButton4_Click"_s);
    });
}

void Form2::PushButton11_Click() {
    ErrorTrap trap(m_platform.errors, u"Form2.PushButton11_Click"_s);
    trap.step(100, [&] { ShowBetweenMarkersHelp(m_platform); });
}

void Form2::PushButton1_Click() {
    ErrorTrap trap(m_platform.errors, u"Form2.PushButton1_Click"_s);
    trap.step(100, [&] { close(); });
}

}  // namespace tallowin
