/*
 * Drives the main window's input-file list with button clicks, key presses, drag-and-drop and
 * mouse drags, and checks the rows that result, along with the sample list recorded in settings on
 * first start. The fixture points the fake platform's program folder at a temporary folder before
 * it builds and loads the window, so sample files written there are found, and it clears the busy
 * pointer again at teardown. Tests that send mouse events call showWindow first so the list has
 * real geometry. setRows publishes pending rows and processes events, so the view has indexes and
 * rectangles ready before rowCentre or selectRow needs them.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QGridLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include "app/mainwindow.h"
#include "app/reportlistview.h"
#include "filelist/samplefiles.h"
#include "platform_qt/qtplatform.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakePlatform;
using testing::RowTexts;
using testing::TempFolder;

QStringList Rows(const RowList& list) {
    return RowTexts(list);
}

// Row and column of a widget in whichever grid of the window holds it.
std::pair<int, int> GridPosition(QWidget& window, QWidget* widget) {
    for (QGridLayout* grid : window.findChildren<QGridLayout*>()) {
        const int index = grid->indexOf(widget);
        if (index >= 0) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            return {row, column};
        }
    }
    return {-1, -1};
}

class Form1FilesTest : public ::testing::Test {
protected:
    Form1FilesTest() {
        // Set before the window is built, because load() reads the program folder.
        fake.platform.programFolder = program.path();
        form = std::make_unique<MainWindow>(fake.platform);
        form->load();
    }
    // Some tests turn the busy pointer on, and this resets it before the window is destroyed.
    ~Form1FilesTest() override { form->setBusyPointer(false); }

    void showWindow() {
        form->resize(900, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Appended rows stay pending until publishPendingRows exposes them to the model; processEvents
    // then lets the view lay them out.
    void setRows(const QStringList& rows) {
        for (const QString& row : rows) {
            form->inputFileList().appendRow(row);
        }
        form->modelOf(form->inputFileList()).publishPendingRows();
        QApplication::processEvents();
    }
    QWidget* viewport() { return Find<ReportListView>(form, "ListView1")->viewport(); }
    QPoint rowCentre(int row) {
        return Find<ReportListView>(form, "ListView1")
            ->visualRect(form->modelOf(form->inputFileList()).index(row, 0))
            .center();
    }
    void selectRow(int row) {
        Find<ReportListView>(form, "ListView1")
            ->setCurrentIndex(form->modelOf(form->inputFileList()).index(row, 0));
    }
    // The event reports no button changing but the left button held down, so after a mousePress
    // the view treats it as a drag movement.
    void sendMove(const QPoint& position) {
        QMouseEvent move(QEvent::MouseMove, position, viewport()->mapToGlobal(position),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
    }

    TempFolder program;
    FakePlatform fake;
    std::unique_ptr<MainWindow> form;
};

TEST_F(Form1FilesTest, ButtonsBesideTheFileListHaveTheirCaptionsAndPlaces) {
    struct Case {
        QPushButton* button;
        QString name;
        QString caption;
        std::pair<int, int> place;
    };
    // Place is the (row, column) in the grid that holds the button.
    const Case cases[] = {
        {Find<QPushButton>(form, "PushButton1"), u"PushButton1"_s, u"Add CSV Files"_s, {0, 0}},
        {Find<QPushButton>(form, "PushButton5"),
         u"PushButton5"_s,
         u"Add All CSV Files In Folder"_s,
         {0, 1}},
        {Find<QPushButton>(form, "PushButton21"),
         u"PushButton21"_s,
         u"Load List Of Files From Text File"_s,
         {1, 0}},
        {Find<QPushButton>(form, "PushButton14"), u"PushButton14"_s, u"Clear List"_s, {1, 1}},
        {Find<QPushButton>(form, "PushButton3"),
         u"PushButton3"_s,
         u"Remove Filenames Containing X"_s,
         {2, 0}},
        {Find<QPushButton>(form, "PushButton11"),
         u"PushButton11"_s,
         u"Remove Filenames Not Cont. X"_s,
         {2, 1}},
        {Find<QPushButton>(form, "PushButton23"),
         u"PushButton23"_s,
         u"Load Sample/Example Files"_s,
         {3, 1}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.button, nullptr) << c.name.toStdString();
        EXPECT_EQ(c.button->objectName(), c.name);
        EXPECT_EQ(c.button->text(), c.caption);
        EXPECT_EQ(GridPosition(*form, c.button), c.place) << c.name.toStdString();
    }
    // The list's tooltip is checked word for word.
    EXPECT_EQ(Find<ReportListView>(form, "ListView1")->toolTip(),
              u"Drag and drop files here. Double-click item to remove it. Move | line to right "
              u"and out of window to reveal full names."_s);
}

TEST_F(Form1FilesTest, ClickingAddCsvFilesAppendsTheChosenFiles) {
    // One answer from the open dialog carries both chosen files, and they are appended in that
    // order.
    fake.dialogs.openFileAnswers.enqueue({u"/data/a.csv"_s, u"/data/b.csv"_s});

    QTest::mouseClick(Find<QPushButton>(form, "PushButton1"), Qt::LeftButton);

    EXPECT_EQ(Rows(form->inputFileList()), (QStringList{u"/data/a.csv"_s, u"/data/b.csv"_s}));
}

// A list file ends with a line end when an editor or "ls > list.txt" wrote it; the empty
// line after it names no file, so no run reports a missing one.
TEST_F(Form1FilesTest, EmptyLinesOfAListFileAddNoRows) {
    struct Case {
        const char* name;
        QByteArray separator;
        QByteArray ending;
    };
    // Worked example for the last case: the file holds a, then "\n\n\r\n", then b, then
    // "\r\n\r\n\n", and still yields exactly the two rows a and b.
    const Case cases[] = {
        {"LF", "\n", "\n"},
        {"CR LF", "\r\n", "\r\n"},
        {"blank lines between and after", "\n\n\r\n", "\r\n\r\n\n"},
    };
    TempFolder data;
    const QString a = data.write(u"a.csv"_s, "alpha\n");
    const QString b = data.write(u"b.csv"_s, "beta\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are cleared so each case starts from nothing and the run below reads only
        // this case's files.
        form->inputFileList().clearRows();
        form->resultTable().clearRows();
        fake.dialogs.shown.clear();
        const QString list = data.write(
            u"list.txt"_s, QFile::encodeName(a) + c.separator + QFile::encodeName(b) + c.ending);
        fake.dialogs.openFileAnswers.enqueue({list});
        Find<QPushButton>(form, "PushButton21")->click();
        EXPECT_EQ(Rows(form->inputFileList()), (QStringList{a, b}));

        fake.dialogs.shown.clear();
        // Running over the list puts each file's single line into the results; with no message and
        // no error report, no empty line became a row naming a missing file.
        Find<QPushButton>(form, "PushButton13")->click();
        EXPECT_EQ(Rows(form->resultTable()), (QStringList{u"alpha"_s, u"beta"_s}));
        EXPECT_TRUE(fake.dialogs.shown.empty())
            << fake.dialogs.messageTexts().join(u' ').toStdString();
        EXPECT_TRUE(fake.errors.reports.empty());
    }
}

TEST_F(Form1FilesTest, FirstStartRecordsTheSamplesOnceAndTheButtonLoadsThem) {
    program.write(u"Samples/one.csv"_s, "1");
    program.write(u"Samples/two.txt"_s, "2");
    MainWindow firstStart(fake.platform);
    firstStart.load();
    // The first start with no stored value records the samples found under the program folder.
    const QString recorded = fake.settings.values.value(u"Snapshot"_s);
    ASSERT_FALSE(recorded.isEmpty());
    // A sample added after the first start must not change the recorded list on later starts.
    program.write(u"Samples/three.csv"_s, "added later");
    MainWindow secondStart(fake.platform);
    secondStart.load();
    EXPECT_EQ(fake.settings.values.value(u"Snapshot"_s), recorded);

    QTest::mouseClick(Find<QPushButton>(secondStart, "PushButton23"), Qt::LeftButton);
    // Clicked twice, the question is shown each time, yet the list ends up with the two recorded
    // samples only once and without the later one.
    QTest::mouseClick(Find<QPushButton>(secondStart, "PushButton23"), Qt::LeftButton);

    const QString samples = program.path() + u"/Samples/"_s;
    EXPECT_EQ(Rows(secondStart.inputFileList()),
              (QStringList{samples + u"one.csv"_s, samples + u"two.txt"_s}));
    EXPECT_EQ(fake.dialogs.messageTexts(), QStringList(2, kOpenSamplesQuestion));
    EXPECT_TRUE(fake.errors.reports.empty());
}

TEST_F(Form1FilesTest, TheScrambledSampleListSurvivesTheRealSettingsStore) {
    QtSettingsStore store;
    // The path mixes non-ASCII characters, spaces, quotes, backslashes and the separators ";", "="
    // and "|", so the scrambled value must survive the real store's encoding and come back
    // unchanged.
    const QString list = u"/opt/\u00e9t\u00e9 \u65e5\u672c/Samples/a;b=c.csv|/x/\"q\"\\.csv"_s;
    store.write(u"Snapshot"_s, ScrambleText(list, kScrambleKey));

    QtSettingsStore reopened;
    EXPECT_EQ(UnscrambleText(reopened.read(u"Snapshot"_s, {}), kScrambleKey), list);
}

TEST_F(Form1FilesTest, OnlyFileListsMayBeDragged) {
    showWindow();
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        bool accepted;
    };
    // Only local file URLs are accepted; plain text that looks like a path and a web address are
    // both refused.
    const Case cases[] = {
        {"files", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(u"/tmp/a.csv"_s)}); }, true},
        {"text", [](QMimeData& d) { d.setText(u"/tmp/a.csv"_s); }, false},
        {"web address", [](QMimeData& d) { d.setUrls({QUrl(u"https://quenby.example/"_s)}); },
         false},
    };
    for (const Case& c : cases) {
        QMimeData data;
        c.fill(data);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.name;
        // Ends the gesture, so the application forgets the list as the drop target.
        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport(), &leave);
    }
}

TEST_F(Form1FilesTest, DroppingAFolderAndAFileAddsThemInTheOrderDropped) {
    showWindow();
    TempFolder dropped;
    dropped.write(u"a.csv"_s, "");
    dropped.write(u"inner/b.log"_s, "");
    // A name starting with "~$" is skipped when the folder's contents are added.
    dropped.write(u"~$temp.csv"_s, "");
    QMimeData data;
    // The folder comes first, so its files (including those in subfolders) are added before the
    // single file dropped after it.
    data.setUrls({QUrl::fromLocalFile(dropped.path()), QUrl::fromLocalFile(u"/elsewhere/c.txt"_s)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);

    QApplication::sendEvent(viewport(), &enter);
    QApplication::sendEvent(viewport(), &drop);
    QCoreApplication::processEvents();

    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(Rows(form->inputFileList()),
              (QStringList{dropped.filePath(u"a.csv"_s), dropped.filePath(u"inner/b.log"_s),
                           u"/elsewhere/c.txt"_s}));
}

TEST_F(Form1FilesTest, DoubleClickAndDeleteRemoveTheSelectedRowUnlessBusy) {
    showWindow();
    setRows({u"/a"_s, u"/b"_s, u"/c"_s, u"/d"_s});

    // While busy, double-click, Delete and Clear List must all leave the list unchanged.
    form->setBusyPointer(true);
    selectRow(1);
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, rowCentre(1));
    QTest::keyClick(Find<ReportListView>(form, "ListView1"), Qt::Key_Delete);
    QTest::mouseClick(Find<QPushButton>(form, "PushButton14"), Qt::LeftButton);
    EXPECT_EQ(Rows(form->inputFileList()), (QStringList{u"/a"_s, u"/b"_s, u"/c"_s, u"/d"_s}));

    form->setBusyPointer(false);
    // No longer busy, double-clicking row 1 removes "/b".
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(Rows(form->inputFileList()), (QStringList{u"/a"_s, u"/c"_s, u"/d"_s}));
    selectRow(2);
    // Space removes nothing; Delete then removes the selected row, which is "/d" after the earlier
    // removal.
    QTest::keyClick(Find<ReportListView>(form, "ListView1"), Qt::Key_Space);
    QTest::keyClick(Find<ReportListView>(form, "ListView1"), Qt::Key_Delete);
    EXPECT_EQ(Rows(form->inputFileList()), (QStringList{u"/a"_s, u"/c"_s}));
    QTest::mouseClick(Find<QPushButton>(form, "PushButton14"), Qt::LeftButton);
    EXPECT_TRUE(Rows(form->inputFileList()).isEmpty());
}

TEST_F(Form1FilesTest, DraggingARowMovesItAndKeepsTheOthersInOrder) {
    showWindow();
    setRows({u"/a"_s, u"/b"_s, u"/c"_s, u"/d"_s, u"/e"_s});

    // Worked example: pressing on "/a" and moving through row 1 to row 3 puts "/a" at index 3, the
    // rows between shift up by one, and the selection follows the moved row.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, rowCentre(0));
    sendMove(rowCentre(1));
    sendMove(rowCentre(3));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, rowCentre(3));
    EXPECT_EQ(Rows(form->inputFileList()),
              (QStringList{u"/b"_s, u"/c"_s, u"/d"_s, u"/a"_s, u"/e"_s}));
    EXPECT_EQ(form->selectedFileRow(), 3);

    // A move upwards: "/e" at row 4 is dropped on row 1, and the rows from there on shift down by
    // one.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, rowCentre(4));
    sendMove(rowCentre(1));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(Rows(form->inputFileList()),
              (QStringList{u"/b"_s, u"/e"_s, u"/c"_s, u"/d"_s, u"/a"_s}));

    // After the button is let go, moving the mouse moves nothing.
    sendMove(rowCentre(4));
    EXPECT_EQ(Rows(form->inputFileList()),
              (QStringList{u"/b"_s, u"/e"_s, u"/c"_s, u"/d"_s, u"/a"_s}));
}

TEST_F(Form1FilesTest, HoldingADraggedRowAtTheListsBottomEdgeScrollsAndCarriesIt) {
    showWindow();
    QStringList rows;
    // 200 rows, so the list needs to scroll in a 900 by 700 window.
    for (int i = 0; i < 200; ++i) {
        rows.append(u"/file%1.csv"_s.arg(i, 3, 10, QChar(u'0')));
    }
    setRows(rows);
    QScrollBar* scroll = Find<ReportListView>(form, "ListView1")->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    const QPoint top = rowCentre(0);
    // Two pixels above the viewport's bottom edge, inside the area where holding a dragged row
    // makes the list scroll.
    const QPoint bottomEdge(top.x(), viewport()->height() - 2);
    const int lastOnFirstPage = Find<ReportListView>(form, "ListView1")->indexAt(bottomEdge).row();
    ASSERT_GT(lastOnFirstPage, 0);

    QTest::mousePress(viewport(), Qt::LeftButton, {}, top);
    sendMove(bottomEdge);
    // Holding for 400 ms gives the scrolling timer time to fire while the row is held.
    QTest::qWait(400);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, bottomEdge);

    EXPECT_GT(scroll->value(), 0);
    const QStringList now = Rows(form->inputFileList());
    const qsizetype moved = now.indexOf(rows[0]);
    // The row must land beyond the last row visible before scrolling, the selection must follow
    // it, and all other rows must keep their order.
    EXPECT_GT(moved, lastOnFirstPage);
    EXPECT_EQ(form->selectedFileRow(), moved);
    QStringList others = now;
    others.removeAt(moved);
    EXPECT_EQ(others, rows.mid(1));
}

TEST_F(Form1FilesTest, RowsDoNotMoveWhileBusy) {
    showWindow();
    setRows({u"/a"_s, u"/b"_s, u"/c"_s});
    // Busy before the press, so the whole drag must be ignored.
    form->setBusyPointer(true);

    QTest::mousePress(viewport(), Qt::LeftButton, {}, rowCentre(0));
    sendMove(rowCentre(2));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, rowCentre(2));

    EXPECT_EQ(Rows(form->inputFileList()), (QStringList{u"/a"_s, u"/b"_s, u"/c"_s}));
}

}  // namespace
}  // namespace tallowin
