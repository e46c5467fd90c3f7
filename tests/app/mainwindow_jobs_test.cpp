// The window's side of jobs that the command line cannot show: what a job that cannot be
// taken leaves alone, cancelling and replacing a save, and inputs that are not there.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/mainwindow.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakePlatform;
using testing::ReadAll;
using testing::RowTexts;
using testing::ShownDialog;
using testing::TempFolder;

// Each test gets a new window built on the fake platform and loaded before any control is touched.
// The fake's queues hand out dialog answers in the order they were queued, so a test queues every
// answer a call will ask for before making that call.
class Form1JobsTest : public ::testing::Test {
protected:
    Form1JobsTest() {
        // The window is built in the body because it needs `fake.platform`, and `fake` is
        // constructed before the body runs.
        form = std::make_unique<MainWindow>(fake.platform);
        form->load();
    }

    // The window as a user left it.
    void setUpWindow() {
        // Leaves one input row, a search text, a line number list and "show source" ticked. A job
        // that fails to open must leave all four as they are, and a save records them: Text5's
        // "1,2" later comes back as the saved numbers, and Check14 as `showSourceFilename`.
        form->inputFileList().appendRow(u"/data/a.csv"_s);
        Find<QLineEdit>(form, "Text1")->setText(u"kept"_s);
        Find<QLineEdit>(form, "Text5")->setText(u"1,2"_s);
        Find<QCheckBox>(form, "Check14")->setChecked(true);
    }

    void open(const QString& job) {
        // The path becomes the next answer of the open-file dialog, and `openJob` takes it from
        // there.
        fake.dialogs.openFileAnswers.enqueue({job});
        form->openJob();
    }

    TempFolder folder;
    FakePlatform fake;
    // Declared last, so it is destroyed first, before the fake platform it was built on.
    std::unique_ptr<MainWindow> form;
};

TEST_F(Form1JobsTest, AJobThatCannotBeTakenChangesNothing) {
    // Four ways a job can be refused: JSON cut off before its closing brace, a version other than
    // 1, an unknown command, and a `text` that is a number rather than a string. Each expects a
    // warning naming the job path and then the field at fault.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"{\"version\": 1, \"command\": \"containing\"", u"not valid JSON at line 1"_s},
        {"{\"version\": 3, \"command\": \"all\", \"inputs\": []}", u"field 'version'"_s},
        {"{\"version\": 1, \"command\": \"copy\", \"inputs\": []}", u"field 'command'"_s},
        {"{\"version\": 1, \"command\": \"containing\", \"text\": 5, \"inputs\": [{\"file\": "
         "\"x.csv\"}]}",
         u"field 'text'"_s},
    };
    setUpWindow();
    // Taken once before the loop: no refused job may add a settings write.
    const size_t writes = fake.settings.writes.size();
    for (const auto& [bytes, field] : cases) {
        const QString job = folder.write(u"bad.tallowin"_s, bytes);
        // Cleared for each case, so that the single message counted below belongs to this job
        // only.
        fake.dialogs.shown.clear();
        open(job);
        ASSERT_EQ(fake.dialogs.messageTexts().size(), 1);
        const ShownDialog& box = fake.dialogs.shown.back();
        EXPECT_EQ(box.icon, MessageIcon::Warning);
        EXPECT_TRUE(box.text.startsWith(u"The job cannot be opened: "_s + job + u": "_s + field))
            << box.text.toStdString();
        EXPECT_EQ(RowTexts(form->inputFileList()), QStringList{u"/data/a.csv"_s});
        EXPECT_EQ(Find<QLineEdit>(form, "Text1")->text(), u"kept"_s);
        EXPECT_EQ(Find<QLineEdit>(form, "Text5")->text(), u"1,2"_s);
        EXPECT_TRUE(Find<QCheckBox>(form, "Check14")->isChecked());
        EXPECT_EQ(fake.settings.writes.size(), writes) << "a setting changed";
    }
}

TEST_F(Form1JobsTest, AJobIsNotOpenedWhileAnOperationRuns) {
    setUpWindow();
    const QString job =
        folder.write(u"j.tallowin"_s, "{\"version\": 1, \"command\": \"all\", \"inputs\": []}");
    // Queued only once. The refused call below must not take this answer, or the second `openJob`
    // would find nothing to open.
    fake.dialogs.openFileAnswers.enqueue({job});
    form->setBusyPointer(true);
    // While the busy pointer is set, `openJob` shows a single message and no open-file dialog (the
    // size check below), so the queued path is left for the next call.
    form->openJob();
    form->setBusyPointer(false);
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown.front().kind, ShownDialog::Kind::Message);
    EXPECT_EQ(RowTexts(form->inputFileList()), QStringList{u"/data/a.csv"_s});
    // Once it ends, the same job opens.
    form->openJob();
    // The job's empty `inputs` empties the list: opening a job replaces the list rather than
    // adding to it.
    EXPECT_TRUE(form->inputFileList().isEmpty());
}

TEST_F(Form1JobsTest, InputsThatAreNotThereAreSaidAndTheOthersTaken) {
    const QString present = folder.write(u"data/b.csv"_s, "x\n");
    // Relative paths in the job are read against the job's own folder, as the expected messages
    // and rows show: "gone" becomes `folder.filePath("gone")`.
    const QString job = folder.write(
        u"j.tallowin"_s,
        "{\"version\": 1, \"command\": \"all\", \"removeDuplicates\": true, \"inputs\": ["
        "{\"folder\": \"gone\", \"extension\": \"csv\"}, {\"list\": \"nolist.txt\"}, "
        "{\"file\": \"data/b.csv\"}, {\"file\": \"logs.zip\", \"members\": \"txt\"}]}");
    open(job);
    const QStringList messages = fake.dialogs.messageTexts();
    // Two messages, in job order: one for the missing folder and one for the missing list file.
    // The present file and the archive produce none.
    ASSERT_EQ(messages.size(), 2) << messages.join(u'\n').toStdString();
    EXPECT_EQ(messages[0], u"Folder not found: "_s + folder.filePath(u"gone"_s));
    EXPECT_TRUE(messages[1].startsWith(u"File not found"_s)) << messages[1].toStdString();
    const QString archive = folder.filePath(u"logs.zip"_s);
    // Rows keep the job's input order, and inputs that were reported are dropped.
    EXPECT_EQ(RowTexts(form->inputFileList()), (QStringList{present, archive}));
    EXPECT_EQ(form->inputFileList().memberExtension(archive), u"txt"_s);
    EXPECT_TRUE(form->removeDuplicates());
    // The busy pointer is cleared again even though messages were shown during the open.
    EXPECT_FALSE(form->isBusyPointer());

    // Saved again, the archive keeps the members it reads.
    fake.dialogs.saveFileAnswers.enqueue(folder.filePath(u"again.tallowin"_s));
    form->saveJob();
    const Job again = ReadJobFile(folder.filePath(u"again.tallowin"_s));
    ASSERT_EQ(again.inputs.size(), 2u);
    // The archive is the second of the two saved inputs, and its member extension "txt" survives
    // the round trip.
    EXPECT_EQ(again.inputs[1], (RunInput{RunInput::Kind::File, archive, u"txt"_s}));
}

TEST_F(Form1JobsTest, SavingCanBeCancelledAndAskesBeforeReplacing) {
    setUpWindow();
    const QString job = folder.write(u"j.tallowin"_s, "old");
    // Cancel in the choice of command: no save dialog follows.
    fake.dialogs.choiceAnswers.enqueue(-1);
    form->saveJob();
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    const ShownDialog& choice = fake.dialogs.shown.front();
    EXPECT_EQ(choice.kind, ShownDialog::Kind::ChooseItem);
    EXPECT_EQ(choice.items,
              (QStringList{u"Extract All Lines"_s, u"Extract All Lines Containing This Text"_s,
                           u"Extract All Lines Not Contain. This Text"_s,
                           u"Extract Lines By Number"_s, u"Extract Between X and Y (Repeatedly)"_s,
                           u"Extract Lines Containing These Text Sets"_s}));
    // With no command run yet, the choice starts on index 0.
    EXPECT_EQ(choice.current, 0) << "nothing run yet: Extract All Lines";
    // No to replacing: the old file stays.
    fake.dialogs.choiceAnswers.enqueue(3);
    fake.dialogs.saveFileAnswers.enqueue(job);
    // "No" to the overwrite question leaves the existing file's bytes untouched.
    fake.dialogs.answers.enqueue(MessageAnswer::No);
    form->saveJob();
    EXPECT_EQ(fake.dialogs.shown.back().text,
              u"Are you sure you wish to overwrite "_s + job + u" ?"_s);
    EXPECT_EQ(ReadAll(job), "old");
    // Yes: the command picked is saved with its text only.
    fake.dialogs.choiceAnswers.enqueue(3);
    fake.dialogs.saveFileAnswers.enqueue(job);
    fake.dialogs.answers.enqueue(MessageAnswer::Yes);
    form->saveJob();
    const Job saved = ReadJobFile(job);
    EXPECT_EQ(saved.command, Command::Numbers);
    EXPECT_EQ(saved.numbers, u"1,2"_s);
    // Text1 holds "kept", but a by-number job stores only the numbers, so `text` is empty.
    EXPECT_EQ(saved.text, QString());
    EXPECT_TRUE(saved.showSourceFilename);
    // Check1 was never ticked, so duplicates are not removed.
    EXPECT_FALSE(saved.removeDuplicates);
}

// The search options a command compares by go into its job and come back when it is opened;
// a command that does not compare that way keeps none of them.
TEST_F(Form1JobsTest, SearchOptionsGoIntoAJobAndComeBack) {
    setUpWindow();
    for (const char* name : {"MatchCase", "WholeWord", "RegularExpression"}) {
        Find<QCheckBox>(form, name)->setChecked(true);
    }
    const QString containing = folder.filePath(u"containing.tallowin"_s);
    // Index 1 is the containing command, which compares by the search options, so all three are
    // saved.
    fake.dialogs.choiceAnswers.enqueue(1);
    fake.dialogs.saveFileAnswers.enqueue(containing);
    form->saveJob();
    EXPECT_EQ(ReadJobFile(containing).search, (SearchOptions{true, true, true}));
    const QString numbers = folder.filePath(u"numbers.tallowin"_s);
    fake.dialogs.choiceAnswers.enqueue(3);
    fake.dialogs.saveFileAnswers.enqueue(numbers);
    form->saveJob();
    // The by-number command (index 3) saves default search options although all three boxes are
    // ticked.
    EXPECT_EQ(ReadJobFile(numbers).search, SearchOptions{});

    for (const char* name : {"MatchCase", "WholeWord", "RegularExpression"}) {
        Find<QCheckBox>(form, name)->setChecked(false);
    }
    // All three boxes are cleared first, so opening the containing job visibly ticks them again.
    open(containing);
    for (const char* name : {"MatchCase", "WholeWord", "RegularExpression"}) {
        EXPECT_TRUE(Find<QCheckBox>(form, name)->isChecked()) << name;
        // Kept in the settings as the other options are.
        EXPECT_EQ(fake.settings.read(QString::fromLatin1(name), {}), u"1"_s) << name;
    }
}

TEST_F(Form1JobsTest, AJobThatCannotBeWrittenIsSaid) {
    setUpWindow();
    // The target's parent folders do not exist, so writing the job fails.
    const QString target = folder.filePath(u"no/such/j.tallowin"_s);
    fake.dialogs.saveFileAnswers.enqueue(target);
    form->saveJob();
    const ShownDialog& box = fake.dialogs.shown.back();
    EXPECT_EQ(box.icon, MessageIcon::Warning);
    EXPECT_TRUE(box.text.startsWith(u"The job was not saved: "_s)) << box.text.toStdString();
    // The warning names the path it could not write.
    EXPECT_TRUE(box.text.contains(target)) << box.text.toStdString();
}

TEST_F(Form1JobsTest, JobButtonsFollowExtractAllLinesInTabOrder) {
    // The two job buttons sit right after PushButton13 in the focus chain, Open before Save.
    EXPECT_EQ(Find<QPushButton>(form, "PushButton13")->nextInFocusChain(),
              Find<QPushButton>(form, "OpenJobButton"));
    EXPECT_EQ(Find<QPushButton>(form, "OpenJobButton")->nextInFocusChain(),
              Find<QPushButton>(form, "SaveJobButton"));
}

}  // namespace
}  // namespace tallowin
