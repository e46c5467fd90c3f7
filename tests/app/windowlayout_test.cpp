/*
 * Checks four things: how window places and number lists are written as text and read back, when a
 * place counts as reachable on a set of screens, where a tool window is put beside the main
 * window, and that the main window's place, top divider and result column width survive a close
 * and a new start. The text and placement functions are tested on fixed rectangles. The later
 * tests build MainWindow over a fake platform whose settings map carries values from one window to
 * the next.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTest>

#include "app/mainwindow.h"
#include "app/markerwindow.h"
#include "app/reportlistview.h"
#include "app/windowlayout.h"
#include "support/controls.h"
#include "support/fakes.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

TEST(WindowLayoutTexts, RoundTripAndRejectWhatIsNotAPlace) {
    // A rectangle goes to text and back unchanged, negative x included. Empty text, too few or too
    // many numbers, a non-number, or a zero third number give no rectangle.
    EXPECT_EQ(ParseRect(RectText(QRect(-20, 30, 800, 600))), QRect(-20, 30, 800, 600));
    for (const QString& bad : {u""_s, u"1,2,3"_s, u"1,2,3,x"_s, u"1,2,0,5"_s, u"1,2,3,4,5"_s}) {
        EXPECT_FALSE(ParseRect(bad)) << bad.toStdString();
    }
    EXPECT_EQ(ParseNumbers(NumbersText({300, 500})), (QList<int>{300, 500}));
    // A negative number or an empty entry makes the whole list empty; nothing is partly read.
    EXPECT_TRUE(ParseNumbers(u"300,-1"_s).isEmpty());
    EXPECT_TRUE(ParseNumbers(u"300,,2"_s).isEmpty());
}

struct ReachCase {
    const char* name;
    QRect window;
    bool reachable;
};

TEST(ReachableOnScreens, NeedsPartOfTheTitleBarOnAScreen) {
    // Two screens side by side, the second starting at x 1920. At x -650 with width 800, the
    // window's right end reaches x 150, so that end of its title bar is on the first screen. A top
    // of -400 puts the title bar above every screen, even though the lower part of the window
    // shows.
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const ReachCase cases[] = {
        {"inside", QRect(100, 100, 800, 600), true},
        {"on the second screen", QRect(2000, 50, 800, 600), true},
        {"left of every screen", QRect(-3000, 100, 800, 600), false},
        {"below every screen", QRect(100, 1500, 800, 600), false},
        {"title bar above the screen", QRect(100, -400, 800, 600), false},
        {"mostly off but the title bar's end shows", QRect(-650, 100, 800, 600), true},
    };
    for (const ReachCase& c : cases) {
        EXPECT_EQ(ReachableOnScreens(c.window, screens), c.reachable) << c.name;
    }
}

struct PlaceCase {
    const char* name;
    QRect main;
    QRect expected;
};

TEST(PlaceBeside, WholeOnTheScreenNextToTheMainWindow) {
    // Worked from the cases: a main window at 100 with width 1000 ends at 1100, and 1100+500 fits
    // within 1920. Starting at 800, the right side begins at 1800 and is too far, so x is
    // 800-500=300. With width 1700, neither side fits, so x is 1920-500=1420. A top of 900 plus
    // 300 passes 1040, so y is 740, and a top of -200 is raised to 0.
    const QRect screen(0, 0, 1920, 1040);
    const QSize size(500, 300);
    const PlaceCase cases[] = {
        {"right of it", QRect(100, 50, 1000, 700), QRect(1100, 50, 500, 300)},
        {"left of it when the right is full", QRect(800, 50, 1000, 700), QRect(300, 50, 500, 300)},
        {"at the right edge when neither fits", QRect(100, 50, 1700, 700),
         QRect(1420, 50, 500, 300)},
        {"pulled up when it would run off the bottom", QRect(100, 900, 1000, 700),
         QRect(1100, 740, 500, 300)},
        {"pulled down when the main window's top is off screen", QRect(100, -200, 1000, 700),
         QRect(1100, 0, 500, 300)},
    };
    for (const PlaceCase& c : cases) {
        const QRect place = PlaceBeside(c.main, size, screen);
        EXPECT_EQ(place, c.expected) << c.name;
        EXPECT_TRUE(screen.contains(place)) << c.name;
    }
}

TEST(MainWindowLayout, IsKeptAtCloseAndTakenBackAtTheNextStart) {
    testing::FakePlatform fake;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QRect place;
    QList<int> topSizes;
    {
        MainWindow form(fake.platform);
        form.load();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // Offsets from the available area keep the place on screen, so the next start can take it
        // back.
        form.setGeometry(screen.x() + 20, screen.y() + 30, 700, 500);
        QCoreApplication::processEvents();
        place = form.geometry();  // as the window took it, within its minimum size
        // The first splitter found is the top divider. Its sizes are read back after they are set,
        // so the expectation is what the splitter actually holds.
        auto* top = form.findChildren<QSplitter*>().constFirst();
        top->setSizes({200, 400});
        topSizes = top->sizes();
        // The source column of a two-column result table, widened by the user.
        Find<QCheckBox>(form, "Check14")->setChecked(true);
        form.inputFileList().appendRow(u"/missing.csv"_s);
        // With a missing file listed and Check14 on, this command still leaves a two-column table,
        // so column 0 can be widened.
        Find<QPushButton>(form, "PushButton13")->click();
        ASSERT_EQ(form.resultTable().columnTotal(), 2);
        Find<ReportListView>(form, "ListView2")->header()->resizeSection(0, 333);
        // prepareToClose writes the layout into the settings. The block then ends and destroys the
        // window before the stored values are checked.
        form.prepareToClose();
    }
    EXPECT_EQ(fake.settings.values.value(kWindowPlaceKey), RectText(place));
    EXPECT_EQ(fake.settings.values.value(kResultColumnsKey), u"333"_s);

    MainWindow again(fake.platform);
    again.load();
    // The stored place is applied by load(), before the window is shown.
    EXPECT_EQ(again.geometry(), place);
    again.show();
    QList<QSplitter*> splits = again.findChildren<QSplitter*>();
    EXPECT_EQ(NumbersText(splits.constFirst()->sizes()), NumbersText(topSizes));
    // The next two-column run keeps the user's width instead of the command's own.
    again.inputFileList().appendRow(u"/missing.csv"_s);
    Find<QPushButton>(again, "PushButton13")->click();
    ASSERT_EQ(again.resultTable().columnTotal(), 2);
    EXPECT_EQ(Find<ReportListView>(again, "ListView2")->header()->sectionSize(0), 333);
}

TEST(MainWindowLayout, AStoredPlaceOffEveryScreenIsIgnored) {
    testing::FakePlatform fake;
    // Neither a place far off every screen nor a divider text that is not a number list is used,
    // and neither causes an error report.
    fake.settings.values.insert(kWindowPlaceKey, u"-9000,-9000,700,500"_s);
    fake.settings.values.insert(kTopDividerKey, u"nonsense"_s);
    MainWindow form(fake.platform);
    form.load();
    EXPECT_NE(form.geometry().topLeft(), QPoint(-9000, -9000));
    EXPECT_TRUE(fake.errors.reports.empty());
}

TEST(ToolWindows, OpenWholeOnTheScreenBesideTheMainWindowAndReopenWhereLeft) {
    testing::FakePlatform fake;
    MainWindow form(fake.platform);
    form.load();
    const QRect screen = form.screen()->availableGeometry();
    // A window half the screen wide at the left edge usually leaves room on its right. The side
    // check below runs only when the marker window's width fits there.
    form.setGeometry(screen.x(), screen.y() + 10, screen.width() / 2, screen.height() / 2);
    form.show();
    Find<QPushButton>(form, "PushButton4")->click();
    MarkerWindow* markers = form.markerWindow();
    ASSERT_NE(markers, nullptr);
    EXPECT_TRUE(screen.contains(markers->frameGeometry()))
        << "off screen: " << RectText(markers->frameGeometry()).toStdString() << " on "
        << RectText(screen).toStdString() << " beside "
        << RectText(form.frameGeometry()).toStdString();
    if (screen.right() >= form.frameGeometry().right() + markers->frameGeometry().width()) {
        EXPECT_GT(markers->frameGeometry().left(), form.frameGeometry().right());
    }

    // After it has been moved and hidden, the marker window reopens where it was left instead of
    // being placed beside the main window again.
    const QPoint moved = markers->pos() + QPoint(-5, 7);
    markers->move(moved);
    markers->hide();
    Find<QPushButton>(form, "PushButton4")->click();
    EXPECT_EQ(markers->pos(), moved);
}

}  // namespace
}  // namespace tallowin
