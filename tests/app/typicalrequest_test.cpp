#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/mainwindow.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::RowTexts;

using testing::TempFolder;

// The typical request, as a person makes it in the main window: add every CSV file of a
// folder tree, extract the lines containing a text, narrow the results, save them as text.
TEST(TypicalRequestTest, FromAFolderTreeToTheSavedAlignedFile) {
    TempFolder tree;
    tree.write(u"a.csv"_s, "name,qty\r\nGreen apple,12\r\nPear,4\r\nPineapple,3\r\n");
    tree.write(u"sub/b.csv"_s, "apple pie,1\nAPPLE juice,2\nplum,9");
    tree.write(u"notes.txt"_s, "an apple that is not in a CSV file\r\n");
    TempFolder output;
    const QString saved = output.filePath(u"apples.txt"_s);

    testing::FakePlatform fake;
    MainWindow form(fake.platform);
    form.load();
    form.show();
    auto click = [&](const QString& button) {
        auto* widget = form.findChild<QPushButton*>(button);
        ASSERT_NE(widget, nullptr) << button.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton);
    };

    // "Add All CSV Files In Folder": the extension, then the folder.
    fake.dialogs.inputs.enqueue(u"csv"_s);
    fake.dialogs.folderAnswers.enqueue(tree.path());
    click(u"PushButton5"_s);
    EXPECT_EQ(RowTexts(form.inputFileList()),
              QStringList({tree.filePath(u"a.csv"_s), tree.filePath(u"sub/b.csv"_s)}));

    // "Extract All Lines Containing This Text:" with the text typed into Text1.
    QTest::keyClicks(Find<QLineEdit>(form, "Text1"), u"apple"_s);
    click(u"PushButton2"_s);
    EXPECT_EQ(RowTexts(form.resultTable()), QStringList({u"Green apple,12"_s, u"Pineapple,3"_s,
                                                         u"apple pie,1"_s, u"APPLE juice,2"_s}));

    // "Remove Results Not Containing X": case is ignored.
    fake.dialogs.inputs.enqueue(u"APPLE,"_s);
    click(u"PushButton20"_s);
    EXPECT_EQ(RowTexts(form.resultTable()), QStringList({u"Green apple,12"_s, u"Pineapple,3"_s}));

    // "Save Results As Text File".
    fake.dialogs.saveFileAnswers.enqueue(saved);
    click(u"PushButton6"_s);

    EXPECT_EQ(testing::ReadAll(saved),
              "Results       \t\r\n"
              "Green apple,12\t\r\n"
              "Pineapple,3   \t\r\n");
    EXPECT_EQ(fake.dialogs.messageTexts(), QStringList({u"Done."_s}));
    EXPECT_EQ(fake.settings.values.value(u"Text1"_s), u"apple"_s);
    EXPECT_TRUE(fake.errors.reports.empty());
    EXPECT_FALSE(form.isBusyPointer());
    EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
}

}  // namespace
}  // namespace tallowin
