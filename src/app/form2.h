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
class Form2 final : public CommandWindow {
    Q_OBJECT

public:
    Form2(ExtractionHost& host, WindowRuns& runs, Platform& platform);

    QString startMarker() const;
    QString endMarker() const;

    // Handlers.
    void Form_Load();
    void Text3_Change();
    void Text4_Change();
    void PushButton4_Click();
    void PushButton11_Click();
    void PushButton1_Click();

    // Controls.
    QPushButton* PushButton11 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* Text4 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton1 = nullptr;

    // The run of this window; independent of the main window's flag.
    bool IsBusy = false;

Q_SIGNALS:
    // Its extraction was asked for (by its button, or Enter in a marker box).
    void extractionStarted();

private:
    void buildWindow();
    void connectHandlers();

    ExtractionHost& m_host;
    WindowRuns& m_runs;
};

}  // namespace tallowin
