/*
 * Drives the text-set window of the main window through its buttons, using a fake platform that
 * records dialogs, settings writes, event yields and error reports, and checks what each button
 * shows, stores and extracts. Each test starts from a loaded, shown MainWindow built in the
 * fixture and opens the window by clicking PushButton15 on it. It then clicks buttons and reads
 * back the combo items, the recorded dialogs and the stored Combo1 text. A restart is imitated by
 * building a second MainWindow over the same fake settings. The last tests cover the help buttons
 * through a case table, and check that the command windows close and are destroyed along with the
 * main window.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "app/appstate.h"
#include "app/mainwindow.h"
#include "app/reportlistview.h"
#include "app/textsetwindow.h"
#include "extract/helptexts.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// Collects the combo's texts in index order so a test can compare the whole list at once; an empty
// combo gives an empty list.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items.append(combo->itemText(i));
    }
    return items;
}

class Form3Test : public ::testing::Test {
protected:
    // Every test starts from a main window that has been loaded and shown, in that order.
    Form3Test() {
        form.load();
        form.show();
    }
    // Clicks PushButton15 on the given main window and returns the window it then holds; a later
    // click returns the same object, as HidingKeepsTheWindowWithItsList checks.
    TextSetWindow* open(MainWindow& main) {
        QTest::mouseClick(Find<QPushButton>(main, "PushButton15"), Qt::LeftButton);
        return main.textSetWindow();
    }
    TextSetWindow* open() { return open(form); }
    // The program started again over the same stored settings.
    QStringList itemsAfterRestart() {
        // A second MainWindow over the same fake platform reads the settings the first one wrote,
        // so its combo shows what the next start would load.
        MainWindow restarted(fake.platform);
        restarted.load();
        return Items(Find<QComboBox>(open(restarted), "Combo1"));
    }
    // Writes the file into the temporary folder and lists its path among the main window's input
    // files, returning the path so result rows can be compared with it.
    QString addFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.write(name, bytes);
        form.inputFileList().appendRow(path);
        return path;
    }
    QStringList resultTexts() { return RowTexts(form.resultTable(), RowForm::ResultText); }
    // The raw stored text of the list, with the items joined by !!!ZORBEL!!!, as the Add and
    // Remove tests spell out.
    QString stored() const { return fake.settings.values.value(u"Combo1"_s); }

    // fake must be declared before form, because form is built from fake.platform and members are
    // initialized in declaration order.
    FakePlatform fake;
    MainWindow form{fake.platform};
    TempFolder folder;
};

TEST_F(Form3Test, OpensModelessWithTheStoredItemsAndNoneSelected) {
    // The stored text is split at each !!!ZORBEL!!! and the spaces inside the items are kept, so
    // "one!!!ZORBEL!!! two " gives "one" and " two ".
    fake.settings.values.insert(u"Combo1"_s, u"one!!!ZORBEL!!! two "_s);
    TextSetWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // With no parent widget and no modality, the window stands on its own and the main window
    // stays usable while it is open.
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), u"Extract Lines Containing These Text Sets"_s);
    EXPECT_EQ(Find<QGroupBox>(window, "Frame2")->title(), u"Containing Text"_s);
    EXPECT_EQ(Items(Find<QComboBox>(window, "Combo1")), (QStringList{u"one"_s, u" two "_s}));
    EXPECT_EQ(Find<QComboBox>(window, "Combo1")->currentIndex(), -1);
    const std::pair<QPushButton*, QString> captions[] = {
        {Find<QPushButton>(window, "PushButton11"), u"Help"_s},
        {Find<QPushButton>(window, "PushButton2"), u"Add Item"_s},
        {Find<QPushButton>(window, "PushButton1"), u"Remove Selected Item"_s},
        {Find<QPushButton>(window, "PushButton5"), u"Clear All Items"_s},
        {Find<QPushButton>(window, "PushButton3"), u"Load Multiple Items From Text File"_s},
        {Find<QPushButton>(window, "PushButton4"), u"Start Extracting"_s},
    };
    // Every button must carry its caption and a pointing-hand cursor.
    for (const auto& [button, caption] : captions) {
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    }
}

TEST_F(Form3Test, AddItemAsksAndStoresTheWholeList) {
    fake.platform.shortTitle = u"Short"_s;
    TextSetWindow* window = open();
    // Three answers for three clicks. The empty answer adds nothing, and the answer with leading
    // and trailing spaces is kept exactly as typed.
    for (const QString& answer : {u"a!!!ZORBEL!!!b"_s, u""_s, u"  c "_s}) {
        fake.dialogs.inputs.enqueue(answer);
    }
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(Find<QPushButton>(window, "PushButton2"), Qt::LeftButton);
    }
    // Each click shows one input dialog that asks "Enter text:" under the platform's short title,
    // with nothing preset.
    ASSERT_EQ(fake.dialogs.shown.size(), 3u);
    EXPECT_EQ(fake.dialogs.shown[0].text, u"Enter text:"_s);
    EXPECT_EQ(fake.dialogs.shown[0].caption, u"Short"_s);
    EXPECT_EQ(fake.dialogs.shown[0].preset, QString());
    EXPECT_EQ(Items(Find<QComboBox>(window, "Combo1")),
              (QStringList{u"a!!!ZORBEL!!!b"_s, u"  c "_s}));
    EXPECT_EQ(Find<QComboBox>(window, "Combo1")->currentIndex(), -1);
    // A cancelled add stores the list all the same.
    int combo1Writes = 0;
    for (const auto& write : fake.settings.writes) {
        combo1Writes += write.first == u"Combo1"_s ? 1 : 0;
    }
    EXPECT_EQ(combo1Writes, 3);
    // The items are joined with the separator and nothing else, so an item that already holds it
    // is written unchanged: the two items give "a!!!ZORBEL!!!b!!!ZORBEL!!!  c ".
    EXPECT_EQ(stored(), u"a!!!ZORBEL!!!b!!!ZORBEL!!!  c "_s);
    // On reading back, the text is split at every separator, so the first item returns as "a" and
    // "b": three items where two were added.
    EXPECT_EQ(itemsAfterRestart(), (QStringList{u"a"_s, u"b"_s, u"  c "_s}));
}

TEST_F(Form3Test, RemoveSelectedItemRemovesOnlyASelectedOne) {
    fake.settings.values.insert(u"Combo1"_s, u"a!!!ZORBEL!!!b!!!ZORBEL!!!c"_s);
    TextSetWindow* window = open();
    // With nothing selected (index -1), the click removes nothing and shows no dialog.
    QTest::mouseClick(Find<QPushButton>(window, "PushButton1"), Qt::LeftButton);
    EXPECT_EQ(Items(Find<QComboBox>(window, "Combo1")), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    // Choosing index 1 ("b") makes the next click remove just that item. The selection is empty
    // again afterwards, and the stored text is rewritten from the items that remain.
    Find<QComboBox>(window, "Combo1")->setCurrentIndex(1);
    QTest::mouseClick(Find<QPushButton>(window, "PushButton1"), Qt::LeftButton);
    EXPECT_EQ(Items(Find<QComboBox>(window, "Combo1")), (QStringList{u"a"_s, u"c"_s}));
    EXPECT_EQ(Find<QComboBox>(window, "Combo1")->currentIndex(), -1);
    EXPECT_EQ(stored(), u"a!!!ZORBEL!!!c"_s);
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

TEST_F(Form3Test, ClearAllItemsLastsBeyondARestart) {
    fake.settings.values.insert(u"Combo1"_s, u"a!!!ZORBEL!!!b"_s);
    TextSetWindow* window = open();
    QTest::mouseClick(Find<QPushButton>(window, "PushButton5"), Qt::LeftButton);
    EXPECT_EQ(Find<QComboBox>(window, "Combo1")->count(), 0);
    // Clearing writes an empty value under the key instead of deleting it, and a restart then
    // reads no items.
    EXPECT_TRUE(fake.settings.values.contains(u"Combo1"_s));
    EXPECT_EQ(stored(), QString());
    EXPECT_TRUE(itemsAfterRestart().isEmpty());
}

TEST_F(Form3Test, LoadedItemsAreStoredAtOnce) {
    fake.platform.shortTitle = u"Short"_s;
    TextSetWindow* window = open();
    // CR LF lines with an empty line and an all-blank line between x and y; only x and y become
    // items.
    const QString first = folder.write(u"first.txt"_s, "x\r\n\r\n   \r\ny\r\n");
    // A UTF-16 little-endian file with a byte-order mark, holding z. The explicit length 4 keeps
    // the trailing zero byte, which the constructor without a length would stop before.
    const QString second = folder.write(u"second.txt"_s, QByteArray("\xFF\xFE"
                                                                    "z\0",
                                                                    4));
    // One open-files answer names three paths, the middle one missing. Its "File not found"
    // message follows the file dialog, and the files on either side still give their items.
    fake.dialogs.openFileAnswers.enqueue({first, folder.filePath(u"missing.txt"_s), second});
    QTest::mouseClick(Find<QPushButton>(window, "PushButton3"), Qt::LeftButton);

    ASSERT_EQ(fake.dialogs.shown.size(), 2u);
    EXPECT_EQ(fake.dialogs.shown[0].kind, ShownDialog::Kind::OpenFiles);
    EXPECT_EQ(fake.dialogs.shown[0].text, u"Add File(s) - Hold Ctrl to select multiple files"_s);
    EXPECT_EQ(fake.dialogs.shown[1].text, u"File not found"_s);
    EXPECT_EQ(fake.dialogs.shown[1].caption, u"Short"_s);
    EXPECT_EQ(Items(Find<QComboBox>(window, "Combo1")), (QStringList{u"x"_s, u"y"_s, u"z"_s}));
    EXPECT_EQ(itemsAfterRestart(), (QStringList{u"x"_s, u"y"_s, u"z"_s}));
    // The missing file is told to the user as a message and is not filed as an error report.
    EXPECT_TRUE(fake.errors.reports.empty());
}

TEST_F(Form3Test, ACancelledLoadChangesNothing) {
    TextSetWindow* window = open();
    // No open-files answer is queued for this click; the load adds no item and writes no Combo1
    // key.
    QTest::mouseClick(Find<QPushButton>(window, "PushButton3"), Qt::LeftButton);
    EXPECT_EQ(Find<QComboBox>(window, "Combo1")->count(), 0);
    EXPECT_FALSE(fake.settings.values.contains(u"Combo1"_s));
}

TEST_F(Form3Test, HidingKeepsTheWindowWithItsList) {
    TextSetWindow* window = open();
    // addItem changes the combo directly, without going through the buttons, so this item is shown
    // but never stored. Its surviving the reopen shows that the same window object came back.
    Find<QComboBox>(window, "Combo1")->addItem(u"only shown, not stored"_s);
    // close() returns false: the close request is turned into hiding, and the window is kept.
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(open(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Items(Find<QComboBox>(window, "Combo1")), QStringList{u"only shown, not stored"_s});
}

TEST_F(Form3Test, NoFilesIsSaidFirstAndTheWindowStaysOpen) {
    TextSetWindow* window = open();
    // With no input files and no items, only the missing files are mentioned, and the window stays
    // visible.
    QTest::mouseClick(Find<QPushButton>(window, "PushButton4"), Qt::LeftButton);
    EXPECT_EQ(fake.dialogs.messageTexts(), QStringList{u"No files added."_s});
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Form3Test, NoItemsKeepsTheResultsAndClosesTheWindow) {
    TextSetWindow* window = open();
    // A file is listed but the combo is empty, so the items message is shown. The earlier result
    // row and the Results header stay as they were, and the window is hidden but kept.
    addFile(u"a.txt"_s, "line\n");
    form.resultTable().appendRow(u"earlier"_s);
    QTest::mouseClick(Find<QPushButton>(window, "PushButton4"), Qt::LeftButton);
    EXPECT_EQ(fake.dialogs.messageTexts(),
              QStringList{u"Fill out combobox text to use to extract lines."_s});
    EXPECT_EQ(resultTexts(), QStringList{u"earlier"_s});
    EXPECT_EQ(form.resultTable().column(0).caption, u"Results"_s);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(form.textSetWindow(), window);
}

TEST_F(Form3Test, ARunFillsTheResultsPutsTheHeadersBackAndClosesTheWindow) {
    // A line is listed once for each item it contains: "Enlightening misery." holds both "i" and
    // "misery", so it appears twice, and "none" holds neither.
    fake.settings.values.insert(u"Combo1"_s, u"i!!!ZORBEL!!!misery"_s);
    TextSetWindow* window = open();
    const QString path = addFile(u"a.txt"_s, "Enlightening misery.\nnone\n");
    // Check14 turns on the source column, which is why the finished table has a Source Filename
    // column and row 0 carries the path.
    Find<QCheckBox>(form, "Check14")->setChecked(true);
    QString headerDuringRun;
    // onYield runs at each point where the run lets events through, so it sees the mid-run state:
    // the header naming the file being read, and the busy pointer on.
    fake.events.onYield = [&](int) {
        headerDuringRun = form.resultTable().column(0).caption;
        EXPECT_TRUE(window->isWindowBusyPointer());
    };
    QTest::mouseClick(Find<QPushButton>(window, "PushButton4"), Qt::LeftButton);

    EXPECT_EQ(headerDuringRun, u"Results - Looking at: "_s + path);
    // Once the run ends, the headers, the list view, the busy pointer, the running flag and the
    // progress text are all in their finished state.
    EXPECT_EQ(form.resultTable().column(0).caption, u"Source Filename"_s);
    EXPECT_EQ(form.resultTable().column(1).caption, u"Extraction Results"_s);
    EXPECT_EQ(resultTexts(), (QStringList{u"Enlightening misery."_s, u"Enlightening misery."_s}));
    EXPECT_EQ(form.resultTable().row(0).text, path);
    EXPECT_TRUE(Find<ReportListView>(form, "ListView2")->isEnabled());
    EXPECT_FALSE(window->isWindowBusyPointer());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isRunning());
    EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
}

// An item removed while a run lets events through is not looked for from the next line on.
TEST_F(Form3Test, AnItemRemovedDuringARunCountsFromTheNextLine) {
    fake.settings.values.insert(u"Combo1"_s, u"a!!!ZORBEL!!!b"_s);
    TextSetWindow* window = open();
    addFile(u"in.txt"_s, "a1\nb1\na2\nb2\n");
    // count is how many times events have been let through. At 2, a1 has already matched, and
    // index 0 ("a") is selected and removed.
    fake.events.onYield = [&](int count) {
        if (count == 2) {  // before the second line
            Find<QComboBox>(window, "Combo1")->setCurrentIndex(0);
            QTest::mouseClick(Find<QPushButton>(window, "PushButton1"), Qt::LeftButton);
        }
    };
    QTest::mouseClick(Find<QPushButton>(window, "PushButton4"), Qt::LeftButton);
    EXPECT_EQ(Items(Find<QComboBox>(window, "Combo1")), QStringList{u"b"_s});
    EXPECT_EQ(resultTexts(), (QStringList{u"a1"_s, u"b1"_s, u"b2"_s}));
    // Removing an item while the loop is still walking the lines raises no error report.
    EXPECT_TRUE(fake.errors.reports.empty());
}

// A run that is refused because another is going on leaves the window open.
TEST_F(Form3Test, AClickDuringARunKeepsTheWindowOpen) {
    fake.settings.values.insert(u"Combo1"_s, u"x"_s);
    TextSetWindow* window = open();
    addFile(u"in.txt"_s, "x1\nx2\n");
    bool visibleAfterRefusedClick = false;
    fake.events.onYield = [&](int count) {
        if (count == 1) {
            // This click comes while the first run is between its two lines.
            QTest::mouseClick(Find<QPushButton>(window, "PushButton4"),
                              Qt::LeftButton);  // refused silently
            visibleAfterRefusedClick = window->isVisible();
        }
    };
    QTest::mouseClick(Find<QPushButton>(window, "PushButton4"), Qt::LeftButton);
    EXPECT_TRUE(visibleAfterRefusedClick);
    EXPECT_FALSE(window->isVisible());
    // Each line appears once, so the refused click started no second pass.
    EXPECT_EQ(resultTexts(), (QStringList{u"x1"_s, u"x2"_s}));
}

TEST_F(Form3Test, BothHelpButtonsShowTheTextSetHelp) {
    TextSetWindow* window = open();
    // PushButton17 on the main window and PushButton11 on the text-set window show the same help
    // text, one message each.
    QTest::mouseClick(Find<QPushButton>(form, "PushButton17"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(window, "PushButton11"), Qt::LeftButton);
    EXPECT_EQ(fake.dialogs.messageTexts(), (QStringList{TextSetHelpText(), TextSetHelpText()}));
}

// One help button on the main window: a name for the test title, the button's object name, and the
// function that gives the text it should show.
struct MainHelpCase {
    const char* name;
    const char* button;
    QString (*text)();
};

// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const MainHelpCase& c, std::ostream* os) {
    *os << c.name;
}

// Reuses the Form3Test fixture, so each case starts from a loaded, shown main window.
class MainWindowHelp : public Form3Test, public ::testing::WithParamInterface<MainHelpCase> {};

TEST_P(MainWindowHelp, ShowsItsTextAsAPlainMessage) {
    fake.platform.shortTitle = u"Short"_s;
    QTest::mouseClick(Find<QPushButton>(form, GetParam().button), Qt::LeftButton);
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].text, GetParam().text());
    EXPECT_EQ(fake.dialogs.shown[0].caption, u"Short"_s);
    EXPECT_EQ(fake.dialogs.shown[0].icon, MessageIcon::None);
    // The help text comes as a plain message with no icon and only an OK button, under the short
    // title.
    EXPECT_EQ(fake.dialogs.shown[0].buttons, MessageButtons::Ok);
}

const MainHelpCase kMainHelp[] = {
    {"LinesByNumber", "PushButton10", &LinesByNumberHelpText},
    {"BetweenMarkers", "PushButton16", &BetweenMarkersHelpText},
    {"TextSets", "PushButton17", &TextSetHelpText},
    {"Contact", "PushButton22", &ContactMessageText},
};

// The name generator returns each case's name, so each instance is named after its case instead of
// its index.
INSTANTIATE_TEST_SUITE_P(Cases, MainWindowHelp, ::testing::ValuesIn(kMainHelp),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandWindows, GoWithTheMainWindow) {
    FakePlatform fake;
    // Held in a unique_ptr so the test can destroy the main window at a chosen point and then
    // check the command windows through QPointer, which becomes null once its object is deleted.
    auto form = std::make_unique<MainWindow>(fake.platform);
    form->load();
    form->show();
    form->showMarkerWindow();
    form->showTextSetWindow();
    QPointer<MarkerWindow> markers = form->markerWindow();
    QPointer<TextSetWindow> textSets = form->textSetWindow();
    ASSERT_TRUE(markers && textSets);
    ASSERT_TRUE(markers->isVisible() && textSets->isVisible());

    // Closing the main window sets AppClosing and hides both command windows.
    form->close();
    EXPECT_TRUE(AppClosing);
    EXPECT_FALSE(markers->isVisible());
    EXPECT_FALSE(textSets->isVisible());
    // Once the program is ending a close request is no longer turned into hiding.
    EXPECT_TRUE(markers->close());
    EXPECT_TRUE(textSets->close());

    // Destroying the main window destroys both command windows as well, which the null QPointers
    // confirm.
    form.reset();
    EXPECT_TRUE(markers.isNull());
    EXPECT_TRUE(textSets.isNull());
    EXPECT_TRUE(fake.errors.reports.empty());
}

TEST(CommandWindows, ButtonsSitBesideTheirCommands) {
    FakePlatform fake;
    MainWindow form(fake.platform);
    // window() is the main window for all six, so each of these buttons sits on the main window
    // itself and not in a command window.
    const std::pair<QPushButton*, QString> captions[] = {
        {Find<QPushButton>(form, "PushButton10"), u"Help >"_s},
        {Find<QPushButton>(form, "PushButton16"), u"Help >"_s},
        {Find<QPushButton>(form, "PushButton4"), u"Extract Between X and Y (Repeatedly)"_s},
        {Find<QPushButton>(form, "PushButton17"), u"Help >"_s},
        {Find<QPushButton>(form, "PushButton15"), u"Extract Lines Containing These Text Sets"_s},
        {Find<QPushButton>(form, "PushButton22"), u"Help"_s},
    };
    for (const auto& [button, caption] : captions) {
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->window(), &form);
    }
}

}  // namespace
}  // namespace tallowin::testing
