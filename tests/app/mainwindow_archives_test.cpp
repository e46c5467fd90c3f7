/*
 * Tests that compressed files and archives reach the main window's line commands and are read
 * member by member. Each test writes archive bytes into the fixture's temporary folder and queues
 * answers for the fake dialogs before clicking the button that asks for them. It then runs a
 * command and compares the results table, read as "source|text" rows. Problems raised by members
 * are read back from the fake error reports, and each test ends with the window at rest.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "linecommandsfixture.h"
#include "support/archivefixtures.h"
#include "support/controls.h"
#include "support/resulttable.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::ArchiveBytes;
using testing::CompressedBytes;
using testing::LineCommandsWindow;
using testing::RowForm;
using testing::RowTexts;
using testing::ZipBytes;
using Kind = testing::ArchiveMember::Kind;

// Compressed files and archives through the window: added by "Add CSV Files" and by the folder
// scan, listed as the files they are, read member by member by the commands.
class Form1Archives : public LineCommandsWindow {
protected:
    // Every row here has its source beside it, so each reads "source|text".
    QStringList rows() const { return RowTexts(form->resultTable(), RowForm::TextAndSubItem); }
    // Collects the descriptions of the problems reported to the fake error service, in the order
    // they were reported.
    QStringList problems() const {
        QStringList texts;
        for (const auto& report : fake.errors.reports) {
            texts.append(report.description);
        }
        return texts;
    }
};

TEST_F(Form1Archives, AddedFilesAreReadMemberByMemberWithTheMemberInCaptionAndSource) {
    // Besides two readable members, the archive holds a folder entry and an empty member, which
    // give no rows and no problem, plus an encrypted member and a damaged member, which each give
    // one problem.
    const QString zip =
        folder.write(u"2026.zip"_s, ZipBytes({{"march/", "", Kind::Folder},
                                              {"march/a.csv", "Apple,1\r\n", Kind::File},
                                              {"empty.csv", "", Kind::File},
                                              {"secret.csv", "apple,secret\n", Kind::Encrypted},
                                              {"damaged.csv", "apple,damaged\n", Kind::Damaged},
                                              {"b.csv", "pear\napple,2\n", Kind::File}}));
    // The lone byte 0xE9 in this member comes back as é in the expected row.
    const QString gz = folder.write(u"w.csv.gz"_s, CompressedBytes("caf\xE9 apple\r\n", "gzip"));
    fake.dialogs.openFileAnswers.enqueue({zip, gz});
    Find<QPushButton>(form, "PushButton1")->click();
    EXPECT_EQ(testing::RowTexts(form->inputFileList()), (QStringList{zip, gz}));

    QStringList captions;
    // Records the progress caption at each yield, so the per-member captions can be checked after
    // the run.
    fake.events.onYield = [&](int) { captions.append(form->progressText()); };
    Find<QCheckBox>(form, "Check14")->setChecked(true);
    Find<QLineEdit>(form, "Text1")->setText(u"APPLE"_s);
    // "APPLE" matches "Apple" and "apple" alike in the expected rows, so case is ignored.
    Find<QPushButton>(form, "PushButton2")->click();
    // The damaged member's lines are kept, as a file's lines before a read error are; the
    // damage is told as a problem.
    EXPECT_EQ(rows(),
              (QStringList{zip + u"/march/a.csv|Apple,1"_s, zip + u"/damaged.csv|apple,damaged"_s,
                           zip + u"/b.csv|apple,2"_s, gz + u"|caf\u00E9 apple"_s}));
    EXPECT_TRUE(captions.contains(u"Processing: 2026.zip/march/a.csv"_s))
        << captions.join(u", "_s).toStdString();
    EXPECT_TRUE(captions.contains(u"Processing: 2026.zip/b.csv"_s));
    EXPECT_TRUE(captions.contains(u"Processing: w.csv.gz"_s));
    const QStringList found = problems();
    // Stops here if the count differs, so the indexing below never reads past the list; the
    // encrypted member is reported before the damaged one, as they lie in the archive.
    ASSERT_EQ(found.size(), 2) << found.join(u'\n').toStdString();
    EXPECT_EQ(found[0], u"Cannot read member secret.csv of "_s + zip + u": it is encrypted"_s);
    // Only the start of the damage message is fixed.
    EXPECT_TRUE(
        found[1].startsWith(u"Cannot read member damaged.csv of "_s + zip + u": damaged"_s));
    expectAtRest();
}

TEST_F(Form1Archives, TheFolderScanTakesCompressedCsvAndTheCsvMembersOfArchives) {
    folder.write(u"tree/a.csv"_s, "apple,a\n");
    const QString gz = folder.write(u"tree/b.CSV.xz"_s, CompressedBytes("apple,b\n", "xz"));
    folder.write(u"tree/c.txt.gz"_s, CompressedBytes("apple,c\n", "gzip"));
    const QString tgz = folder.write(
        u"tree/sub/logs.tgz"_s,
        ArchiveBytes("tar", "gzip",
                     {{"x.csv", "apple,x\n", Kind::File}, {"y.txt", "apple,y\n", Kind::File}}));
    // The queued text answers the extension prompt, and the folder answer picks the tree to scan.
    fake.dialogs.inputs.enqueue(u"csv"_s);
    fake.dialogs.folderAnswers.enqueue(folder.filePath(u"tree"_s));
    Find<QPushButton>(form, "PushButton5")->click();
    const QString plain = folder.filePath(u"tree/a.csv"_s);
    // The scan skips c.txt.gz, matches b.CSV.xz despite the case of its extension, and lists
    // logs.tgz because it holds a csv member.
    EXPECT_EQ(testing::RowTexts(form->inputFileList()), (QStringList{plain, gz, tgz}));

    Find<QCheckBox>(form, "Check14")->setChecked(true);
    Find<QPushButton>(form, "PushButton13")->click();  // "Extract All Lines"
    // Of the scanned archive only its csv member x.csv is read.
    EXPECT_EQ(rows(),
              (QStringList{plain + u"|apple,a"_s, gz + u"|apple,b"_s, tgz + u"/x.csv|apple,x"_s}));
    EXPECT_TRUE(problems().isEmpty()) << problems().join(u'\n').toStdString();

    // Cleared and added again by hand, the archive is read whole.
    form->inputFileList().clearRows();
    fake.dialogs.openFileAnswers.enqueue({tgz});
    Find<QPushButton>(form, "PushButton1")->click();
    Find<QPushButton>(form, "PushButton13")->click();
    // Added through "Add CSV Files", the archive gives its y.txt member as well.
    EXPECT_EQ(rows(), (QStringList{tgz + u"/x.csv|apple,x"_s, tgz + u"/y.txt|apple,y"_s}));
    expectAtRest();
}

}  // namespace
}  // namespace tallowin
