/*
 * Implements the text-set window and the item list behind it. ComboTextSetList reads and appends
 * items through a drop-down list and, on every change of the drop-down list's model, raises a
 * revision count and calls the window's callback, which refreshes m_runs. TextSetWindow builds its
 * controls, fills the list from the settings on load, and after each edit writes the whole list
 * back to the settings. The button handlers run each step inside an ErrorTrap named after the form
 * and button, with a number per step.
 */
#include "app/textsetwindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/appstate.h"
#include "app/windowlook.h"
#include "core/errortrap.h"
#include "extract/commandtable.h"
#include "extract/helptexts.h"
#include "filelist/filelistcommands.h"
#include "platform/dialogs.h"

using namespace Qt::StringLiterals;

namespace tallowin {

void ComboTextSetList::attach(QComboBox* combo, std::function<void()> onChange) {
    m_combo = combo;
    // Every change of the list, by whatever route, tells a run to look at the items again.
    QAbstractItemModel* model = combo->model();
    // A reader that kept an earlier revision can tell the items changed by comparing it: one
    // appended item raises it through rowsInserted.
    const auto changed = [this, onChange = std::move(onChange)] {
        ++m_revision;
        if (onChange) {
            onChange();
        }
    };
    // The drop-down list is the context object, so these connections end when it is destroyed.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, combo, changed);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, combo, changed);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, combo, changed);
    QObject::connect(model, &QAbstractItemModel::dataChanged, combo, changed);
    QObject::connect(model, &QAbstractItemModel::modelReset, combo, changed);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, combo, changed);
}

qsizetype ComboTextSetList::itemCount() const {
    return m_combo->count();
}

QString ComboTextSetList::itemAt(qsizetype position) const {
    return m_combo->itemText(int(position));
}

void ComboTextSetList::appendItem(const QString& item) {
    // Adding the first item to an empty non-editable drop-down list makes it current; putting back
    // the index that was current keeps -1, so nothing gets selected.
    const int selected = m_combo->currentIndex();
    m_combo->addItem(item);
    m_combo->setCurrentIndex(selected);
}

TextSetWindow::TextSetWindow(ExtractionHost& host, WindowRuns& runs, Platform& platform)
    : CommandWindow(platform, u"Form3"_s, EntryOf(Command::TextSet).caption),
      m_host(host),
      m_runs(runs) {
    // The drop-down list must exist before attach; attaching after building also means items
    // appended later by load raise the revision and refresh the runs.
    buildWindow();
    m_items.attach(m_itemBox, [this] { m_runs.refresh(); });
}

void TextSetWindow::buildWindow() {
    m_helpButton = MakeButton(this, u"PushButton11"_s, u"Help"_s, &TextSetWindow::showHelp);
    m_itemBox = new QComboBox;
    m_itemBox->setObjectName(u"Combo1"_s);
    m_itemBox->setEditable(false);
    m_itemBox->setMaxVisibleItems(20);
    m_itemFrame = new QGroupBox(u"Containing Text"_s);
    m_itemFrame->setObjectName(u"Frame2"_s);
    auto* frameLayout = new QVBoxLayout(m_itemFrame);
    frameLayout->addWidget(m_itemBox);

    m_addButton = MakeButton(this, u"PushButton2"_s, u"Add Item"_s, &TextSetWindow::addItem);
    m_removeButton = MakeButton(this, u"PushButton1"_s, u"Remove Selected Item"_s,
                                &TextSetWindow::removeSelectedItem);
    m_clearButton =
        MakeButton(this, u"PushButton5"_s, u"Clear All Items"_s, &TextSetWindow::clearItems);
    m_loadButton = MakeButton(this, u"PushButton3"_s, u"Load Multiple Items From Text File"_s,
                              &TextSetWindow::loadItemsFromFile);
    m_startButton =
        MakeButton(this, u"PushButton4"_s, u"Start Extracting"_s, &TextSetWindow::startExtracting);

    auto* editButtons = new QGridLayout;
    editButtons->addWidget(m_addButton, 0, 0);
    editButtons->addWidget(m_removeButton, 0, 1);
    editButtons->addWidget(m_clearButton, 1, 0);
    editButtons->addWidget(m_loadButton, 1, 1);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_helpButton);
    bottomRow->addStretch(1);
    bottomRow->addWidget(m_startButton);
    bottomRow->addWidget(m_stopButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_itemFrame);
    layout->addLayout(editButtons);
    layout->addStretch(1);
    layout->addLayout(bottomRow);
    // 520 pixels wide, with the height the layout asks for.
    resize(520, sizeHint().height());
}

void TextSetWindow::load() {
    ErrorTrap trap(m_platform.errors, u"Form3.Form_Load"_s);
    trap.step(100, [&] { applyLook(); });
    trap.step(102, [&] {
        for (const QString& item : StoredTextSetItems(m_platform.settings)) {
            m_items.appendItem(item);
        }
    });
    // No item is selected after loading, so removeSelectedItem removes nothing until the user
    // picks one.
    trap.step(104, [&] { m_itemBox->setCurrentIndex(-1); });
}

void TextSetWindow::addItem() {
    ErrorTrap trap(m_platform.errors, u"Form3.PushButton2_Click"_s);
    QString answer;
    trap.step(100, [&] { answer = AskText(m_platform, u"Enter text:"_s); });
    // An empty answer adds nothing, but the list is still stored at step 106.
    if (trap.test(102, [&] { return !answer.isEmpty(); })) {
        trap.step(104, [&] { m_items.appendItem(answer); });
    }
    trap.step(106, [&] { SaveTextSetItems(m_platform.settings, m_items); });
}

void TextSetWindow::removeSelectedItem() {
    ErrorTrap trap(m_platform.errors, u"Form3.PushButton1_Click"_s);
    // With nothing selected (index -1) no item is removed; the list is still stored.
    if (trap.test(100, [&] { return m_itemBox->currentIndex() >= 0; })) {
        trap.step(102, [&] {
            m_itemBox->removeItem(m_itemBox->currentIndex());
            // After a removal the drop-down list would select a neighbouring item; -1 keeps the
            // selection for the user to make.
            m_itemBox->setCurrentIndex(-1);
        });
    }
    trap.step(104, [&] { SaveTextSetItems(m_platform.settings, m_items); });
}

void TextSetWindow::clearItems() {
    ErrorTrap trap(m_platform.errors, u"Form3.PushButton5_Click"_s);
    trap.step(100, [&] { m_itemBox->clear(); });
    trap.step(102, [&] { SaveTextSetItems(m_platform.settings, m_items); });
}

void TextSetWindow::loadItemsFromFile() {
    ErrorTrap trap(m_platform.errors, u"Form3.PushButton3_Click"_s);
    QStringList paths;
    trap.step(100,
              [&] { paths = m_platform.dialogs.openFiles(kAddFilesTitle, {kAllFilesFilter}); });
    // Choosing no file ends here without storing the list.
    if (trap.test(102, [&] { return paths.isEmpty(); })) {
        return;
    }
    for (const QString& path : paths) {
        // Files are read in the order chosen, each under the same step number.
        trap.step(104, [&] { LoadTextSetItemsFromFile(m_platform, m_items, path); });
    }
    // Stored at once, so loaded items outlive the program even when nothing else is edited.
    trap.step(106, [&] { SaveTextSetItems(m_platform.settings, m_items); });
}

void TextSetWindow::startExtracting() {
    // The signal goes out before the run begins.
    Q_EMIT extractionStarted();
    runStoppable(m_running, [&] {
        const QString location = u"Form3.PushButton4_Click"_s;
        // A run that went past its checks closes the window (it hides while the program goes
        // on).
        if (m_runs.run(Command::TextSet, {m_host, m_platform, &m_running, this}, location)) {
            ErrorTrap trap(m_platform.errors, location);
            trap.step(136, [&] { close(); });
        }
    });
}

void TextSetWindow::replaceItems(const QStringList& items) {
    // Cleared on the drop-down list itself; its model's signals still raise the revision.
    m_itemBox->clear();
    for (const QString& item : items) {
        if (!item.isEmpty()) {
            m_items.appendItem(item);
        }
    }
    m_itemBox->setCurrentIndex(-1);
    // Unlike the button handlers, these steps run outside an ErrorTrap.
    SaveTextSetItems(m_platform.settings, m_items);
}

void TextSetWindow::showHelp() {
    ErrorTrap trap(m_platform.errors, u"Form3.PushButton11_Click"_s);
    trap.step(100, [&] { ShowTextSetHelp(m_platform); });
}

}  // namespace tallowin
