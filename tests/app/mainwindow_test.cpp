/*
 * Tests the main window through a platform fake: loading with and without stored settings, the
 * random draw that may open a website, writing each option change to settings at once, shortening
 * the title, extracting lines from the listed files, closing, and pointer shapes. Each window test
 * builds its own FakePlatform and MainWindow and calls load() before it checks anything. The fake
 * records settings writes, dialogs, error reports and opened addresses, and the tests compare
 * those records. AppClosing is a global that every test shares, so the test that sets it clears it
 * again.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/appstate.h"
#include "app/mainwindow.h"
#include "app/reportlistview.h"
#include "app/windowlook.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakePlatform;
using testing::TempFolder;

// Collects the list's column captions in order, so a whole header can be compared in one
// expectation.
QStringList Captions(const RowList& model) {
    QStringList out;
    for (int i = 0; i < model.columnTotal(); ++i) {
        out.append(model.column(i).caption);
    }
    return out;
}

// With no stored settings, load() gives each list one captioned column with its width in twips,
// leaves both check boxes off and the text box empty, and sets the progress bar's resting format.
TEST(Form1Load, FirstStartShowsEmptyListsWithTheirColumns) {
    FakePlatform fake;
    MainWindow form(fake.platform);
    form.load();
    EXPECT_EQ(form.windowTitle(), u"Tallowin"_s);
    EXPECT_EQ(fake.platform.shortTitle, u"Tallowin"_s);
    EXPECT_EQ(Captions(form.inputFileList()), QStringList{u"File(s)"_s});
    EXPECT_EQ(form.inputFileList().column(0).widthTwips, 6700);
    EXPECT_EQ(Captions(form.resultTable()), QStringList{u"Results"_s});
    EXPECT_EQ(form.resultTable().column(0).widthTwips, 7300);
    EXPECT_FALSE(Find<QCheckBox>(form, "Check1")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(form, "Check14")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>(form, "Text1")->text().isEmpty());
    EXPECT_EQ(Find<QProgressBar>(form, "ProgressBar1")->format(), u"Progress Bar"_s);
    EXPECT_FALSE(form.lineCommandRunning());
    // The test also confirms that no earlier test left the shared flag set.
    EXPECT_FALSE(AppClosing);
    EXPECT_TRUE(fake.errors.reports.empty());
    EXPECT_TRUE(fake.shell.opened.empty());
}

// Load reads every stored key back into its control; Check1 and Check14 drive removeDuplicates()
// and showSourceFilename().
TEST(Form1Load, RestoresStoredOptionsAndTexts) {
    FakePlatform fake;
    fake.settings.values = {{u"Check1"_s, u"1"_s},
                            {u"Check14"_s, u"1"_s},
                            {u"Text1"_s, u"apple"_s},
                            {u"Text2"_s, u"pear"_s},
                            {u"Text5"_s, u"1,3"_s}};
    MainWindow form(fake.platform);
    form.load();
    EXPECT_TRUE(Find<QCheckBox>(form, "Check1")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(form, "Check14")->isChecked());
    EXPECT_TRUE(form.removeDuplicates());
    EXPECT_TRUE(form.showSourceFilename());
    EXPECT_EQ(Find<QLineEdit>(form, "Text1")->text(), u"apple"_s);
    EXPECT_EQ(Find<QLineEdit>(form, "Text2")->text(), u"pear"_s);
    EXPECT_EQ(Find<QLineEdit>(form, "Text5")->text(), u"1,3"_s);
}

// A stored "2" still turns duplicate removal on, but the source filename column only counts as on
// for "1".
TEST(Form1Load, OnlyOneCountsAsOnForTheSourceColumn) {
    FakePlatform fake;
    fake.settings.values = {{u"Check1"_s, u"2"_s}, {u"Check14"_s, u"2"_s}};
    MainWindow form(fake.platform);
    form.load();
    EXPECT_TRUE(form.removeDuplicates());
    EXPECT_FALSE(form.showSourceFilename());
}

// Each draw gets a fresh fake, so the opened list holds only what that one load opened; 6 and 8
// check both sides of 7.
TEST(Form1Load, OpensTheWebsiteOnlyWhenTheDrawIsSeven) {
    for (int draw : {1, 6, 7, 8, 100}) {
        FakePlatform fake;
        fake.random.value = draw;
        MainWindow form(fake.platform);
        form.load();
        if (draw == 7) {
            ASSERT_EQ(fake.shell.opened.size(), 1u);
            EXPECT_EQ(fake.shell.opened[0].toString(), u"https://quenby.example/"_s);
        } else {
            EXPECT_TRUE(fake.shell.opened.empty()) << draw;
        }
    }
}

// The writes made by load() are cleared first, so only the changes that follow are compared.
TEST(Form1Settings, EveryChangeIsWrittenAtOnce) {
    FakePlatform fake;
    MainWindow form(fake.platform);
    form.load();
    fake.settings.writes.clear();
    form.show();
    QTest::keyClicks(Find<QLineEdit>(form, "Text1"), u"abc"_s);
    Find<QCheckBox>(form, "Check1")->click();
    Find<QCheckBox>(form, "Check1")->click();
    Find<QLineEdit>(form, "Text5")->setText(u"1,2"_s);
    // Each typed character writes the whole text so far, and each click writes the box's new
    // state, in the order the changes happened.
    const std::vector<std::pair<QString, QString>> expected{
        {u"Text1"_s, u"a"_s},  {u"Text1"_s, u"ab"_s}, {u"Text1"_s, u"abc"_s},
        {u"Check1"_s, u"1"_s}, {u"Check1"_s, u"0"_s}, {u"Text5"_s, u"1,2"_s}};
    EXPECT_EQ(fake.settings.writes, expected);
}

// One title, paired with the short title expected from it.
struct ShortTitleCase {
    QString title;
    QString shortTitle;
};

// The cases trace the rule: the 45-character title loses " wxyz" and keeps exactly 40 characters;
// the 28-character title still drops its last word; a one-word title stays whole; a 50-character
// first word is kept whole past 40.
TEST(SetShortTitle, CutsWholeWordsToFortyCharactersAtLeastOnce) {
    const QString fortyFive = u"abcdefghij abcdefghij abcdefghij abcdefg wxyz"_s;
    // Guards the case table: left(40) is only a whole-word cut if the title is exactly this long.
    ASSERT_EQ(fortyFive.size(), 45);
    const ShortTitleCase cases[] = {
        {fortyFive, fortyFive.left(40)},
        {u"Thirty character title words"_s, u"Thirty character title"_s},
        {u"Tallowin"_s, u"Tallowin"_s},
        {u"Two words"_s, u"Two"_s},
        {QString(50, u'x') + u" tail"_s, QString(50, u'x')},
    };
    for (const ShortTitleCase& c : cases) {
        EXPECT_EQ(SetShortTitle(c.title), c.shortTitle) << c.title.toStdString();
    }
}

// Two files of two lines each give four result rows, because duplicate removal is off and the
// shared "x" is kept twice. With Check14 on, row 3 holds the second file's path as its text and
// the line "z" as its sub-item.
TEST(Form1ExtractAllLines, ClickFillsTheResultsTableAndRestsTheProgressBar) {
    TempFolder folder;
    FakePlatform fake;
    MainWindow form(fake.platform);
    form.load();
    form.inputFileList().appendRow(folder.write(u"a.csv"_s, "x\r\ny\r\n"));
    form.inputFileList().appendRow(folder.write(u"b.csv"_s, "x\r\nz\r\n"));
    Find<QCheckBox>(form, "Check14")->setChecked(true);
    QTest::mouseClick(Find<QPushButton>(form, "PushButton13"), Qt::LeftButton);
    ASSERT_EQ(form.resultTable().size(), 4);
    EXPECT_EQ(form.resultTable().row(3).text, form.inputFileList().text(1));
    EXPECT_EQ(form.resultTable().row(3).subItem, u"z"_s);
    EXPECT_EQ(Captions(form.resultTable()),
              (QStringList{u"Source Filename"_s, u"Extraction Results"_s}));
    // Rows reach the view only once they are published, so the view's row count is checked after
    // this call.
    form.modelOf(form.resultTable()).publishPendingRows();
    EXPECT_EQ(Find<ReportListView>(form, "ListView2")->model()->rowCount(), 4);
    // The source column's 3000 twips are compared after conversion to pixels for this view.
    EXPECT_EQ(Find<ReportListView>(form, "ListView2")->header()->sectionSize(0),
              TwipsToPixels(3000, Find<ReportListView>(form, "ListView2")));
    // After the run the progress bar, its format, the pointer and the running flag are all back at
    // rest.
    EXPECT_EQ(form.progressValue(), 0);
    EXPECT_EQ(Find<QProgressBar>(form, "ProgressBar1")->format(), u"Progress Bar"_s);
    EXPECT_FALSE(form.isBusyPointer());
    EXPECT_FALSE(form.lineCommandRunning());
}

// With no files, extraction shows one message and stops before the results header is replaced.
TEST(Form1ExtractAllLines, EmptyFileListSaysNoFilesAdded) {
    FakePlatform fake;
    MainWindow form(fake.platform);
    form.load();
    form.extractAllLines();
    EXPECT_EQ(fake.dialogs.messageTexts(), QStringList{u"No files added."_s});
    EXPECT_EQ(Captions(form.resultTable()), QStringList{u"Results"_s});
    EXPECT_FALSE(form.lineCommandRunning());
}

// Closing the main window sets the shared global flag, which is reset right away so later tests
// start with it clear.
TEST(Form1Close, ClosingSetsAppClosing) {
    FakePlatform fake;
    MainWindow form(fake.platform);
    form.load();
    form.show();
    form.close();
    EXPECT_TRUE(AppClosing);
    AppClosing = false;
}

// Push buttons get the hand pointer while the lists keep the arrow.
TEST(Form1Pointer, PushButtonsShowTheHandPointer) {
    FakePlatform fake;
    MainWindow form(fake.platform);
    form.load();
    EXPECT_EQ(Find<QPushButton>(form, "PushButton13")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Find<ReportListView>(form, "ListView1")->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace tallowin
