#pragma once

#include <QCursor>
#include <QString>
#include <QWidget>

#include "platform/platform.h"
#include "platform/roles.h"

class QCloseEvent;
class QPushButton;

namespace tallowin {

// What the marker and text-set windows share: they open modeless without an owner, take the
// button-face look and the hand pointer over their buttons, show their own busy pointer, and
// hide instead of closing while the program goes on.
class CommandWindow : public QWidget, public BusyIndicator {
    Q_OBJECT

public:
    CommandWindow(Platform& platform, const QString& name, const QString& caption);

    // The pointer a run of this window shows.
    void setBusyPointer(bool busy) override { setWindowBusyPointer(busy); }
    bool isBusyPointer() const override { return m_busyPointer; }

    // Trapped: a close request hides the window while AppClosing is false.
    void hideOrClose(QCloseEvent* event);

    void setWindowBusyPointer(bool busy);
    bool isWindowBusyPointer() const { return m_busyPointer; }

    // "Stop", enabled while this window's own run is on; it ends every long operation
    // running, as the main window's Stop does.
    void stopRunning();
    // Esc: stops what is running, and at rest hides the window.
    void escapePressed();

protected:
    // The start of every load: look, icon and pointer picture.
    void applyLook();
    void closeEvent(QCloseEvent* event) override;
    // Runs this window's command with the Stop button enabled. `isBusy` is the window's busy
    // flag: a click refused because a run is on leaves the button as the run has it.
    template <typename Run>
    void runStoppable(const bool& isBusy, Run&& run) {
        const bool outer = !isBusy;
        if (outer) {
            setStopEnabled(true);
        }
        run();
        if (outer) {
            setStopEnabled(false);
        }
    }

    Platform& m_platform;
    QPushButton* m_stopButton = nullptr;

private:
    void setStopEnabled(bool enabled);

    QCursor m_handPointer{Qt::PointingHandCursor};
    bool m_busyPointer = false;
};

}  // namespace tallowin
