#pragma once

#include "app/commandwindow.h"
#include "app/windowruns.h"
#include "extract/extractionhost.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tallowin {

// Where the two markers are kept in the settings.
inline const QString kStartMarkerKey = QStringLiteral("StartWith");
inline const QString kEndMarkerKey = QStringLiteral("EndWith");

// "Extract Between X and Y (Repeatedly)": the marker window. It reads the main window's file
// list and options and fills the main window's results table.
class MarkerWindow final : public CommandWindow {
    Q_OBJECT

public:
    MarkerWindow(ExtractionHost& host, WindowRuns& runs, Platform& platform);

    QString startMarker() const;
    QString endMarker() const;
    // Sets the marker the settings key names (kStartMarkerKey or kEndMarkerKey), as if typed.
    void setMarker(const QString& key, const QString& text);
    // Its run is going on; independent of the main window's runs.
    bool isRunning() const { return m_running; }

    // The markers as the settings keep them, and the look.
    void load();
    void startExtracting();
    void showHelp();
    void closeWindow();

Q_SIGNALS:
    // Its extraction was asked for (by its button, or Enter in a marker box).
    void extractionStarted();

private:
    void buildWindow();
    void connectHandlers();
    void startMarkerChanged();
    void endMarkerChanged();

    QPushButton* m_helpButton = nullptr;
    QGroupBox* m_startFrame = nullptr;
    QLineEdit* m_startMarker = nullptr;
    QGroupBox* m_endFrame = nullptr;
    QLineEdit* m_endMarker = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    bool m_running = false;

    ExtractionHost& m_host;
    WindowRuns& m_runs;
};

}  // namespace tallowin
