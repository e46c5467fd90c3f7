#include <QGridLayout>
#include <QPushButton>
#include <QScreen>

#include "app/form1.h"
#include "app/windowlayout.h"
#include "app/windowlook.h"
#include "core/errortrap.h"
#include "extract/commandtable.h"
#include "extract/helptexts.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// Brings a modeless window to the front, as it was when it was hidden.
// A tool window's first showing: whole on the main window's screen, beside it.
void PlaceBesideMain(QWidget* window, const QWidget* main) {
    const QRect screen = main->screen()->availableGeometry();
    const QRect place = PlaceBeside(main->frameGeometry(), window->frameGeometry().size(), screen);
    window->move(place.topLeft());
}

void ShowModeless(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

void Form1::buildHelpAndWindowButtons() {
    PushButton10 = MakeButton(this, u"PushButton10"_s, u"Help >"_s, &Form1::PushButton10_Click);
    PushButton16 = MakeButton(this, u"PushButton16"_s, u"Help >"_s, &Form1::PushButton16_Click);
    PushButton4 = MakeButton(this, u"PushButton4"_s, EntryOf(Command::Between).caption,
                             &Form1::PushButton4_Click);
    PushButton17 = MakeButton(this, u"PushButton17"_s, u"Help >"_s, &Form1::PushButton17_Click);
    PushButton15 = MakeButton(this, u"PushButton15"_s, EntryOf(Command::TextSet).caption,
                              &Form1::PushButton15_Click);
    PushButton22 = MakeButton(this, u"PushButton22"_s, u"Help"_s, &Form1::PushButton22_Click);
    m_commandGrid->addWidget(PushButton10, 3, 0);
    m_commandGrid->addWidget(PushButton16, 4, 0);
    m_commandGrid->addWidget(PushButton4, 4, 1, 1, 2);
    m_commandGrid->addWidget(PushButton17, 5, 0);
    m_commandGrid->addWidget(PushButton15, 5, 1, 1, 2);
    m_fileButtons->addWidget(PushButton22, 3, 0);
}

void Form1::PushButton4_Click() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton4_Click"_s);
    trap.step(100, [&] {
        const bool first = !m_form2;
        if (first) {
            m_form2 = std::make_unique<Form2>(*this, m_runs, m_platform);
            m_form2->Form_Load();
            connect(m_form2.get(), &Form2::extractionStarted, this,
                    [this] { m_lastCommand = Command::Between; });
        }
        ShowModeless(m_form2.get());
        // Placed once shown, when its frame is known; later it opens where it was left.
        if (first) {
            PlaceBesideMain(m_form2.get(), this);
        }
    });
}

void Form1::PushButton15_Click() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton15_Click"_s);
    trap.step(100, [&] {
        const bool first = !m_form3;
        if (first) {
            m_form3 = std::make_unique<Form3>(*this, m_runs, m_platform);
            m_form3->Form_Load();
            connect(m_form3.get(), &Form3::extractionStarted, this,
                    [this] { m_lastCommand = Command::TextSet; });
        }
        ShowModeless(m_form3.get());
        // Placed once shown, when its frame is known; later it opens where it was left.
        if (first) {
            PlaceBesideMain(m_form3.get(), this);
        }
    });
}

void Form1::PushButton10_Click() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton10_Click"_s);
    trap.step(100, [&] { ShowMessage(m_platform, LinesByNumberHelpText()); });
}

void Form1::PushButton16_Click() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton16_Click"_s);
    trap.step(100, [&] { ShowBetweenMarkersHelp(m_platform); });
}

void Form1::PushButton17_Click() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton17_Click"_s);
    trap.step(100, [&] { ShowTextSetHelp(m_platform); });
}

void Form1::PushButton22_Click() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton22_Click"_s);
    trap.step(100, [&] { ShowMessage(m_platform, ContactMessageText()); });
}

// The command windows close for real once AppClosing is set, and go with the main window.
void Form1::closeMarkerAndTextSetWindows() {
    if (m_form2) {
        m_form2->close();
    }
    if (m_form3) {
        m_form3->close();
    }
}

}  // namespace tallowin
