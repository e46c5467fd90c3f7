/*
 * Tests the marker window, which the main window opens to extract the text running from a start
 * marker up to an end marker, repeatedly, from every listed file. The fixture loads and shows a
 * MainWindow over a FakePlatform and opens the marker window with the main window's PushButton4.
 * The marker window reads the main window's file list and check boxes and writes into its result
 * table. Settings, dialogs and yields go through the fake, so a test can store markers and start a
 * second window over the same settings. It can also hook each yield of a run to click or type
 * while the run is still going.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "app/appstate.h"
#include "app/mainwindow.h"
#include "app/markerwindow.h"
#include "extract/betweenmarkers.h"
#include "extract/helptexts.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// Fixture giving every test a loaded, visible main window, a temporary folder and helpers to open
// the marker window and add files.
class Form2Test : public ::testing::Test {
protected:
    // The window is loaded and shown before any test body runs, so clicks reach its buttons.
    Form2Test() {
        form.load();
        form.show();
    }
    // Opening is done by clicking, as a user would; the returned pointer is the main window's one
    // marker window, and it is null if none was made.
    MarkerWindow* open() {
        QTest::mouseClick(Find<QPushButton>(form, "PushButton4"), Qt::LeftButton);
        return form.markerWindow();
    }
    // Writes the file into the temporary folder and lists its path in the main window, returning
    // the path for later comparison.
    QString addFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.write(name, bytes);
        form.inputFileList().appendRow(path);
        return path;
    }
    // The result column's texts, one per row, in table order.
    QStringList resultTexts() { return RowTexts(form.resultTable(), RowForm::ResultText); }

    // fake is declared before form because form is built from fake.platform, and members are built
    // in declaration order.
    FakePlatform fake;
    MainWindow form{fake.platform};
    TempFolder folder;
};

// The marker window is created on first open only; it has no parent and is not modal, so the main
// window stays enabled behind it.
TEST_F(Form2Test, OpensModelessWithoutAnOwner) {
    EXPECT_EQ(form.markerWindow(), nullptr);
    MarkerWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(window->windowTitle(), u"Extract Between X and Y (Repeatedly)"_s);
    EXPECT_EQ(Find<QGroupBox>(window, "Frame2")->title(), u"Start with (X)"_s);
    EXPECT_EQ(Find<QGroupBox>(window, "Frame1")->title(), u"End with (Y)"_s);
    EXPECT_EQ(Find<QPushButton>(window, "PushButton11")->text(), u"Help"_s);
    EXPECT_EQ(Find<QPushButton>(window, "PushButton4")->text(), u"Start Extracting"_s);
    EXPECT_EQ(Find<QPushButton>(window, "PushButton1")->text(), u"Close This Window"_s);
    EXPECT_TRUE(fake.errors.reports.empty());
}

// Typing "ab" stores "a" and then "ab", and setText stores once; the settings end with the last
// value of each marker.
TEST_F(Form2Test, MarkersAreStoredAtEveryChangeAndRestoredAtLoad) {
    MarkerWindow* window = open();
    QTest::keyClicks(Find<QLineEdit>(window, "Text3"), u"ab"_s);
    Find<QLineEdit>(window, "Text4")->setText(u" end"_s);
    EXPECT_EQ(fake.settings.values.value(u"StartWith"_s), u"ab"_s);
    EXPECT_EQ(fake.settings.values.value(u"EndWith"_s), u" end"_s);
    std::vector<QString> startWrites;
    for (const auto& [key, value] : fake.settings.writes) {
        if (key == u"StartWith"_s) {
            startWrites.push_back(value);
        }
    }
    EXPECT_EQ(startWrites, (std::vector<QString>{u"a"_s, u"ab"_s}));

    // A second main window over the same fake settings finds both markers again, including the
    // leading blank of " end".
    MainWindow restarted(fake.platform);
    restarted.load();
    restarted.showMarkerWindow();
    ASSERT_NE(restarted.markerWindow(), nullptr);
    EXPECT_EQ(Find<QLineEdit>(restarted.markerWindow(), "Text3")->text(), u"ab"_s);
    EXPECT_EQ(Find<QLineEdit>(restarted.markerWindow(), "Text4")->text(), u" end"_s);
}

// Closing hides the same window object instead of deleting it, so reopening shows it with its
// typed marker intact.
TEST_F(Form2Test, ClosingOnlyHidesTheWindowWhileTheProgramGoesOn) {
    MarkerWindow* window = open();
    Find<QLineEdit>(window, "Text3")->setText(u"kept"_s);
    QTest::mouseClick(Find<QPushButton>(window, "PushButton1"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(form.markerWindow(), window);

    open();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Find<QLineEdit>(window, "Text3")->text(), u"kept"_s);
    // close() returns false because the close request is refused and the window is only hidden.
    EXPECT_FALSE(window->close());  // the title-bar close box
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(open(), window);
    EXPECT_TRUE(fake.errors.reports.empty());
}

// The main window's help button and the marker window's help button show the same text. The second
// one uses the platform's short title as caption and no icon.
TEST_F(Form2Test, BothHelpButtonsShowTheMarkerHelp) {
    fake.platform.shortTitle = u"Short"_s;
    MarkerWindow* window = open();
    QTest::mouseClick(Find<QPushButton>(form, "PushButton16"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(window, "PushButton11"), Qt::LeftButton);
    ASSERT_EQ(fake.dialogs.shown.size(), 2u);
    EXPECT_EQ(fake.dialogs.shown[0].text, BetweenMarkersHelpText());
    EXPECT_EQ(fake.dialogs.shown[1].text, fake.dialogs.shown[0].text);
    EXPECT_EQ(fake.dialogs.shown[1].caption, u"Short"_s);
    EXPECT_EQ(fake.dialogs.shown[1].icon, MessageIcon::None);
}

// Markers "[" and "]" over "[1] [2]" give "[1" and "[2": each result starts with the start marker
// and stops before the end marker. The two files yield three rows, with the source path in the
// text column.
TEST_F(Form2Test, StartExtractingFillsTheMainWindowsResults) {
    MarkerWindow* window = open();
    const QString a = addFile(u"a.txt"_s, "[1] [2]");
    const QString b = addFile(u"b.txt"_s, "[3]");
    Find<QCheckBox>(form, "Check14")->setChecked(true);
    Find<QLineEdit>(window, "Text3")->setText(u"["_s);
    Find<QLineEdit>(window, "Text4")->setText(u"]"_s);
    QTest::mouseClick(Find<QPushButton>(window, "PushButton4"), Qt::LeftButton);

    ASSERT_EQ(form.resultTable().size(), 3);
    EXPECT_EQ(form.resultTable().row(0).text, a);
    EXPECT_EQ(form.resultTable().row(2).text, b);
    EXPECT_EQ(resultTexts(), (QStringList{u"[1"_s, u"[2"_s, u"[3"_s}));
    EXPECT_EQ(form.resultTable().column(0).caption, u"Source Filename"_s);
    EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
    EXPECT_FALSE(window->isWindowBusyPointer());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isRunning());
}

// Runs yield to events between steps, and the hook acts at the first yield while the run is still
// going.
TEST_F(Form2Test, DuringARunTheWindowIsBusyButHelpStillAnswers) {
    MarkerWindow* window = open();
    addFile(u"a.txt"_s, "x1 y");
    addFile(u"b.txt"_s, "x2 y");
    Find<QLineEdit>(window, "Text3")->setText(u"x"_s);
    Find<QLineEdit>(window, "Text4")->setText(u"y"_s);
    bool checked = false;
    // At the first yield the window shows the busy pointer. A second Start click is ignored
    // without a message, while Help still opens its dialog.
    fake.events.onYield = [&](int count) {
        if (count != 1) {
            return;
        }
        checked = true;
        EXPECT_TRUE(window->isWindowBusyPointer());
        EXPECT_EQ(Find<QPushButton>(window, "PushButton4")->cursor().shape(), Qt::WaitCursor);
        QTest::mouseClick(Find<QPushButton>(window, "PushButton4"),
                          Qt::LeftButton);  // refused silently
        QTest::mouseClick(Find<QPushButton>(window, "PushButton11"), Qt::LeftButton);
    };
    QTest::mouseClick(Find<QPushButton>(window, "PushButton4"), Qt::LeftButton);
    EXPECT_TRUE(checked);
    // The only dialog is the help text, which proves that the refused click added neither a
    // message nor a second run.
    EXPECT_EQ(fake.dialogs.messageTexts(), QStringList{BetweenMarkersHelpText()});
    EXPECT_EQ(resultTexts(), (QStringList{u"x1 "_s, u"x2 "_s}));
    // Once the run ends, the Start button has the hand pointer back.
    EXPECT_EQ(Find<QPushButton>(window, "PushButton4")->cursor().shape(), Qt::PointingHandCursor);
}

// A marker edited while a run lets events through counts from the run's next file.
TEST_F(Form2Test, AMarkerEditedDuringARunCountsFromTheNextFile) {
    // The first file is read with start marker "a" and gives "a1"; the marker changed to "B" at
    // yield 2 applies to the second file. That file gives "b2", so the start marker is matched
    // without regard to case.
    MarkerWindow* window = open();
    addFile(u"1.txt"_s, "a1;b1;");
    addFile(u"2.txt"_s, "a2;b2;");
    Find<QLineEdit>(window, "Text3")->setText(u"a"_s);
    Find<QLineEdit>(window, "Text4")->setText(u";"_s);
    // The second yield comes after the first file was read.
    fake.events.onYield = [&](int count) {
        if (count == 2) {
            Find<QLineEdit>(window, "Text3")->setText(u"B"_s);
        }
    };
    QTest::mouseClick(Find<QPushButton>(window, "PushButton4"), Qt::LeftButton);
    EXPECT_EQ(resultTexts(), (QStringList{u"a1"_s, u"b2"_s}));
    EXPECT_TRUE(fake.errors.reports.empty());
}

// Every button of the marker window, and the main window's opener, shows the hand pointer.
TEST_F(Form2Test, ButtonsShowTheHandPointer) {
    MarkerWindow* window = open();
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor)
            << button->objectName().toStdString();
    }
    EXPECT_EQ(Find<QPushButton>(form, "PushButton4")->cursor().shape(), Qt::PointingHandCursor);
}

// The first click has neither markers nor files and shows only the markers message. The second
// click, with markers filled in, then shows the missing-files message, so the markers are checked
// first.
TEST_F(Form2Test, RefusalsAreShownInTheirOrder) {
    MarkerWindow* window = open();
    QTest::mouseClick(Find<QPushButton>(window, "PushButton4"), Qt::LeftButton);
    Find<QLineEdit>(window, "Text3")->setText(u"x"_s);
    Find<QLineEdit>(window, "Text4")->setText(u"y"_s);
    QTest::mouseClick(Find<QPushButton>(window, "PushButton4"), Qt::LeftButton);
    EXPECT_EQ(fake.dialogs.messageTexts(),
              (QStringList{kFillOutMarkersMessage, u"No files added."_s}));
}

}  // namespace
}  // namespace tallowin::testing

namespace tallowin::testing {
namespace {

// Return in either marker box starts the same extraction; the rows are cleared before each key so
// each box's results are checked alone.
TEST_F(Form2Test, EnterInEitherMarkerBoxExtracts) {
    MarkerWindow* window = open();
    addFile(u"a.txt"_s, "[1] [2]");
    Find<QLineEdit>(window, "Text3")->setText(u"["_s);
    Find<QLineEdit>(window, "Text4")->setText(u"]"_s);
    for (QLineEdit* box : {Find<QLineEdit>(window, "Text3"), Find<QLineEdit>(window, "Text4")}) {
        form.resultTable().clearRows();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(resultTexts(), (QStringList{u"[1"_s, u"[2"_s}))
            << box->objectName().toStdString();
    }
}

// The window is made active so the Escape key goes to it; it is then hidden while the main window
// still holds it.
TEST_F(Form2Test, EscHidesTheWindowAtRest) {
    MarkerWindow* window = open();
    ASSERT_TRUE(window->isVisible());
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(form.markerWindow(), window);  // hidden, not closed: it opens again as it was
}

}  // namespace
}  // namespace tallowin::testing
