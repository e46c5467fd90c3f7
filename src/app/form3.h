#pragma once

#include "app/commandwindow.h"
#include "app/windowruns.h"
#include "extract/textsets.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace tallowin {

// The item list held by a drop-down list. Appending keeps the selection as it was, so an item
// is selected only when the user picks one.
class ComboTextSetList final : public TextSetList {
public:
    // Follows every change of the drop-down list's items from now on, calling `changed` after
    // each.
    void attach(QComboBox* combo, std::function<void()> changed);
    qsizetype itemCount() const override;
    QString itemAt(qsizetype position) const override;
    void appendItem(const QString& item) override;
    quint64 revision() const override { return m_revision; }

private:
    QComboBox* m_combo = nullptr;
    quint64 m_revision = 0;
};

// "Extract Lines Containing These Text Sets": keeps the item list and runs the text-set
// extraction into the main window's results table.
class Form3 final : public CommandWindow {
    Q_OBJECT

public:
    Form3(ExtractionHost& host, WindowRuns& runs, Platform& platform);

    const TextSetList& textSet() const { return m_items; }
    TextSetList& textSet() { return m_items; }

    // Handlers.
    void Form_Load();
    void PushButton2_Click();
    void PushButton1_Click();
    void PushButton5_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton11_Click();
    // The item list becomes `items` (an empty text is no item), kept in the settings at once.
    void replaceItems(const QStringList& items);

    // Controls.
    QPushButton* PushButton11 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton4 = nullptr;

    // The run of this window; independent of the main window's flag.
    bool IsBusy = false;

Q_SIGNALS:
    // Its extraction was asked for (by its button, or Enter in a marker box).
    void extractionStarted();

private:
    void buildWindow();

    ExtractionHost& m_host;
    WindowRuns& m_runs;
    ComboTextSetList m_items;
};

}  // namespace tallowin
