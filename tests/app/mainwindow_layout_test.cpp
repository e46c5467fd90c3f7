/*
 * Shows a real main window and checks its layout: the Tab order through every control, that
 * buttons, text boxes and both lists keep a usable size at the smallest window and at two common
 * screen sizes, that no splitter pane can be dragged to nothing, that the window opens within its
 * screen, and that each text box has placeholder text. The fixture declares the fake before the
 * window, so the platform the window is built on exists first and outlives it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>
#include <QTest>

#include "app/mainwindow.h"
#include "app/reportlistview.h"
#include "support/controls.h"
#include "support/fakes.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakePlatform;

class Form1Layout : public ::testing::Test {
protected:
    Form1Layout() : form(fake.platform) { form.load(); }

    // Showing alone is not enough for the focus and size tests, so the helper waits until the
    // window is really active.
    void showActive() {
        form.show();
        form.activateWindow();
        // An ASSERT inside a helper leaves only the helper on failure. The calling test then goes
        // on and reports its own failures.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    FakePlatform fake;
    MainWindow form;
};

// Reading order: the files and their buttons, the options, each command with its text box
// and help, the results and their buttons. A list is one stop however many rows it has.
TEST_F(Form1Layout, TabVisitsTheControlsInReadingOrder) {
    // Five rows in each list, so that a list with rows still proves to be a single Tab stop.
    for (int i = 0; i < 5; ++i) {
        form.inputFileList().appendRow(u"/data/file"_s + QString::number(i) + u".csv"_s);
        form.resultTable().appendRow(u"result "_s + QString::number(i));
    }
    showActive();
    // "Delimiter" and "Search in" take focus while "CSV fields" is ticked.
    Find<QCheckBox>(form, "CsvFields")->setChecked(true);
    // The list ends with ListView1 again: after the last control, Tab wraps round to the first.
    const QStringList expected = {u"ListView1"_s,     u"PushButton1"_s,       u"PushButton5"_s,
                                  u"PushButton21"_s,  u"PushButton14"_s,      u"PushButton3"_s,
                                  u"PushButton11"_s,  u"PushButton22"_s,      u"PushButton23"_s,
                                  u"Check1"_s,        u"Check14"_s,           u"MatchCase"_s,
                                  u"WholeWord"_s,     u"RegularExpression"_s, u"CsvFields"_s,
                                  u"Delimiter"_s,     u"SearchIn"_s,          u"PushButton13"_s,
                                  u"OpenJobButton"_s, u"SaveJobButton"_s,     u"PushButton2"_s,
                                  u"Text1"_s,         u"PushButton8"_s,       u"Text2"_s,
                                  u"PushButton10"_s,  u"PushButton7"_s,       u"Text5"_s,
                                  u"PushButton16"_s,  u"PushButton4"_s,       u"PushButton17"_s,
                                  u"PushButton15"_s,  u"ListView2"_s,         u"PushButton19"_s,
                                  u"PushButton20"_s,  u"PushButton9"_s,       u"PushButton18"_s,
                                  u"PushButton6"_s,   u"PushButton12"_s,      u"SaveResultsAsCsv"_s,
                                  u"ListView1"_s};
    Find<ReportListView>(form, "ListView1")->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    // Pressing Tab `expected.size() - 1` times (39 presses for 40 names) records each control that
    // takes focus, starting from ListView1.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(visited, expected);
}

// The smallest the window goes, and 1024 x 768 and 1920 x 1080 screens less a title bar and
// a panel.
TEST_F(Form1Layout, NothingIsClippedOnCommonScreens) {
    showActive();
    for (const QSize size : {form.minimumSizeHint(), QSize(1000, 700), QSize(1900, 1000)}) {
        form.resize(size);
        QCoreApplication::processEvents();
        // The window must accept each size. A minimum larger than the size asked for would fail
        // here before the controls are checked.
        EXPECT_EQ(form.size(), size);
        for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(&form)) {
                // Buttons must be at least as wide as their size hint, so no caption is cut off,
                // and at least as tall as their minimum hint.
                EXPECT_GE(button->width(), button->sizeHint().width())
                    << button->objectName().toStdString() << " at " << size.width();
                EXPECT_GE(button->height(), button->minimumSizeHint().height())
                    << button->objectName().toStdString() << " at " << size.width();
            }
        }
        // Room for a search text or a few line numbers.
        for (QLineEdit* box : {Find<QLineEdit>(form, "Text1"), Find<QLineEdit>(form, "Text2"),
                               Find<QLineEdit>(form, "Text5")}) {
            // At least 15 average characters wide, measured in each box's own font.
            EXPECT_GE(box->width(), box->fontMetrics().averageCharWidth() * 15)
                << box->objectName().toStdString() << " at " << size.width();
        }
        // Both lists must keep at least 80 pixels of height at every size tried.
        EXPECT_GE(Find<ReportListView>(form, "ListView1")->height(), 80) << size.width();
        EXPECT_GE(Find<ReportListView>(form, "ListView2")->height(), 80) << size.width();
    }
}

// Dragging a divider to the edge leaves each group at its smallest size, never out of sight.
TEST_F(Form1Layout, NoGroupCanBeDraggedAway) {
    showActive();
    const QList<QSplitter*> splitters = form.findChildren<QSplitter*>();
    ASSERT_FALSE(splitters.isEmpty());
    for (QSplitter* splitter : splitters) {
        for (int side = 0; side < splitter->count(); ++side) {
            // One pane is asked for 0 and every other pane for 10000. The splitter must still give
            // that pane a positive size and leave part of it on screen.
            QList<int> sizes(splitter->count(), 10'000);
            sizes[side] = 0;
            splitter->setSizes(sizes);
            QCoreApplication::processEvents();
            EXPECT_GT(splitter->sizes().at(side), 0);
            EXPECT_FALSE(splitter->widget(side)->visibleRegion().isEmpty());
        }
    }
}

TEST_F(Form1Layout, TheWindowOpensWithinItsScreen) {
    // The window is not shown here. Its starting size must fit the available screen area, unless
    // its own minimum is larger than that area.
    const QSize available = form.screen()->availableGeometry().size();
    const QSize least = form.minimumSizeHint();
    EXPECT_LE(form.width(), qMax(available.width(), least.width()));
    EXPECT_LE(form.height(), qMax(available.height(), least.height()));
    EXPECT_LE(least.width(), 1024);
    // The minimum must fit a 1024 x 768 screen with 80 pixels left for a title bar and a panel.
    EXPECT_LE(least.height(), 768 - 80);
}

TEST_F(Form1Layout, EachTextBoxSaysWhatItIsFor) {
    for (QLineEdit* box : {Find<QLineEdit>(form, "Text1"), Find<QLineEdit>(form, "Text2"),
                           Find<QLineEdit>(form, "Text5")}) {
        // Every text box must show placeholder text while it is empty.
        EXPECT_FALSE(box->placeholderText().isEmpty()) << box->objectName().toStdString();
    }
}

}  // namespace
}  // namespace tallowin
