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
class TextSetWindow final : public CommandWindow {
    Q_OBJECT

public:
    TextSetWindow(ExtractionHost& host, WindowRuns& runs, Platform& platform);

    const TextSetList& textSet() const { return m_items; }
    TextSetList& textSet() { return m_items; }

    // Its run is going on; independent of the main window's runs.
    bool isRunning() const { return m_running; }

    // The items as the settings keep them, and the look.
    void load();
    void addItem();
    void removeSelectedItem();
    void clearItems();
    void loadItemsFromFile();
    void startExtracting();
    void showHelp();
    // The item list becomes `items` (an empty text is no item), kept in the settings at once.
    void replaceItems(const QStringList& items);

Q_SIGNALS:
    // Its extraction was asked for (by its button, or Enter in a marker box).
    void extractionStarted();

private:
    void buildWindow();

    QPushButton* m_helpButton = nullptr;
    QGroupBox* m_itemFrame = nullptr;
    QComboBox* m_itemBox = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_loadButton = nullptr;
    QPushButton* m_startButton = nullptr;
    bool m_running = false;
    ExtractionHost& m_host;
    WindowRuns& m_runs;
    ComboTextSetList m_items;
};

}  // namespace tallowin
