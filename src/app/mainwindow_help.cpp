#include <QScreen>

#include "app/mainwindow.h"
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

void MainWindow::showMarkerWindow() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton4_Click"_s);
    trap.step(100, [&] {
        const bool first = !m_markerWindow;
        if (first) {
            m_markerWindow = std::make_unique<MarkerWindow>(*this, m_runs, m_platform);
            m_markerWindow->load();
            connect(m_markerWindow.get(), &MarkerWindow::extractionStarted, this,
                    [this] { m_lastCommand = Command::Between; });
        }
        ShowModeless(m_markerWindow.get());
        // Placed once shown, when its frame is known; later it opens where it was left.
        if (first) {
            PlaceBesideMain(m_markerWindow.get(), this);
        }
    });
}

void MainWindow::showTextSetWindow() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton15_Click"_s);
    trap.step(100, [&] {
        const bool first = !m_textSetWindow;
        if (first) {
            m_textSetWindow = std::make_unique<TextSetWindow>(*this, m_runs, m_platform);
            m_textSetWindow->load();
            connect(m_textSetWindow.get(), &TextSetWindow::extractionStarted, this,
                    [this] { m_lastCommand = Command::TextSet; });
        }
        ShowModeless(m_textSetWindow.get());
        // Placed once shown, when its frame is known; later it opens where it was left.
        if (first) {
            PlaceBesideMain(m_textSetWindow.get(), this);
        }
    });
}

void MainWindow::showLineNumbersHelp() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton10_Click"_s);
    trap.step(100, [&] { ShowMessage(m_platform, LinesByNumberHelpText()); });
}

void MainWindow::showMarkersHelp() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton16_Click"_s);
    trap.step(100, [&] { ShowBetweenMarkersHelp(m_platform); });
}

void MainWindow::showTextSetHelp() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton17_Click"_s);
    trap.step(100, [&] { ShowTextSetHelp(m_platform); });
}

void MainWindow::showContact() {
    ErrorTrap trap(m_platform.errors, u"Form1.PushButton22_Click"_s);
    trap.step(100, [&] { ShowMessage(m_platform, ContactMessageText()); });
}

// The command windows close for real once AppClosing is set, and go with the main window.
void MainWindow::closeMarkerAndTextSetWindows() {
    if (m_markerWindow) {
        m_markerWindow->close();
    }
    if (m_textSetWindow) {
        m_textSetWindow->close();
    }
}

}  // namespace tallowin
