/*
 * Base of the windows that run commands on their own. The constructor builds a Stop button that
 * starts disabled and an Esc shortcut. Stop and Esc both go to the shared LongOperations, so they
 * end any running operation, not only this window's. While busy, the window swaps its buttons'
 * hand pointer for the wait pointer. Until AppClosing is set, a close request is turned into
 * hiding.
 */
#include "app/commandwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QShortcut>

#include "app/appstate.h"
#include "app/windowlook.h"
#include "core/errortrap.h"

using namespace Qt::StringLiterals;

namespace tallowin {

CommandWindow::CommandWindow(Platform& platform, const QString& name, const QString& caption)
    : QWidget(nullptr), m_platform(platform) {
    setObjectName(name);
    setWindowTitle(caption);
    m_stopButton = MakeButton(this, u"StopButton"_s, u"Stop"_s, &CommandWindow::stopRunning);
    m_stopButton->setToolTip(u"Stop what is running (Esc)"_s);
    // Enabled only by runStoppable, and only for the outermost run.
    m_stopButton->setEnabled(false);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { escapePressed(); });
}

void CommandWindow::escapePressed() {
    // At rest there is nothing to stop, so Esc hides the window instead.
    if (m_platform.operations.anyRunning()) {
        stopRunning();
    } else {
        hide();
    }
}

void CommandWindow::stopRunning() {
    m_platform.operations.requestStop();
}

void CommandWindow::setStopEnabled(bool enabled) {
    m_stopButton->setEnabled(enabled);
}

void CommandWindow::applyLook() {
    ApplyFormBackColor(this);
    setWindowIcon(QApplication::windowIcon());
    // Kept so that setWindowBusyPointer(false) can put it back on the buttons.
    m_handPointer = LoadHandPointer(m_platform.programFolder);
    ApplyHandPointer(this, m_handPointer);
}

void CommandWindow::setWindowBusyPointer(bool busy) {
    // A repeated call with the same value returns early, so the pointers are not applied again.
    if (busy == m_busyPointer) {
        return;
    }
    m_busyPointer = busy;
    // The buttons carry the hand pointer of their own; while busy they show the busy pointer
    // like the rest of the window.
    if (busy) {
        setCursor(Qt::WaitCursor);
        ApplyHandPointer(this, QCursor(Qt::WaitCursor));
    } else {
        unsetCursor();
        ApplyHandPointer(this, m_handPointer);
    }
}

void CommandWindow::hideOrClose(QCloseEvent* event) {
    ErrorTrap trap(m_platform.errors, objectName() + u".Form_QueryUnload"_s);
    // While AppClosing is false the close is ignored and the window only hides, so the object
    // stays for the next opening; once it is true the close is accepted.
    if (!trap.test(100, [&] { return AppClosing; })) {
        trap.step(102, [&] { event->ignore(); });
        trap.step(104, [&] { hide(); });
        return;
    }
    event->accept();
}

void CommandWindow::closeEvent(QCloseEvent* event) {
    hideOrClose(event);
}

}  // namespace tallowin
