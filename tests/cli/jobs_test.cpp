// Jobs both ways: a job saved in the window and run by tallowin-cli, a command line written with
// --write-job and opened in the window, and job files that cannot be taken.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <functional>

#include "app/mainwindow.h"
#include "cli/cliprocess.h"
#include "core/paths.h"
#include "extract/commandtable.h"
#include "jobs/jobfile.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/resulttable.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// A job folder with files inside it, a file outside it, and a list file and folder tree the
// command line names.
class JobsTest : public ::testing::Test {
protected:
    // folder.write returns the file's full path, which later checks compare with the window's rows
    // and printed names. a.csv repeats one line and wraps words in <b> markers for the marker and
    // dedupe cases.
    void SetUp() override {
        inside = folder.write(u"jobs/data/a.csv"_s,
                              "id,what\n1,<b>Timeout</b> apple\n2,ok\n1,<b>Timeout</b> apple\n"
                              "3,pear <b>late</b>\n");
        // UTF-16 with a mark, so that both sides decode it alike.
        utf16 = folder.write(u"jobs/data/sub/w16.csv"_s,
                             Bytes("\xFF\xFE"
                                   "t\0i\0m\0e\0o\0u\0t\0 \0\xE9\0\n\0o\0k\0\n\0"));
        // This file lies outside the job folder, so a saved job keeps it as an absolute path.
        outside = folder.write(u"elsewhere/c.csv"_s, "pear timeout\nno\n");
        jobFolder = folder.filePath(u"jobs"_s);
        // The empty line between pear and plum is skipped when the TextSet case reads the items.
        folder.write(u"jobs/items.txt"_s, "pear\r\n\r\nplum\r\n");
    }

    // The window over fake services, loaded as at start.
    std::unique_ptr<MainWindow> window() {
        // Each call builds a new window over the same fake, so settings written through one window
        // are seen by the next.
        auto form = std::make_unique<MainWindow>(fake.platform);
        form->load();
        return form;
    }

    CliOutcome cli(const QStringList& arguments, const QString& workingFolder = {}) {
        // An empty working folder means the test folder. Several tests pass QDir::rootPath()
        // instead, to show that a job's relative paths do not depend on where it runs.
        return RunTallowinCli(arguments, {workingFolder.isEmpty() ? folder.path() : workingFolder});
    }

    TempFolder folder;
    FakePlatform fake;
    QString inside, utf16, outside, jobFolder;
};

// Every command, in the order of the window's list.
std::vector<Command> EveryCommand() {
    // The order matters: the index of saveJob's command choice is compared against positions in
    // this list.
    std::vector<Command> commands;
    for (const CommandEntry& entry : CommandTable()) {
        commands.push_back(entry.command);
    }
    return commands;
}

// Sets the window up with every text and option, runs `command` there the way a user does,
// and gives the results as "Save Results As Text File" writes them.
QByteArray RunInWindow(MainWindow& form, FakePlatform& fake, Command command, const QString& out) {
    // Every command's texts are set at once, so whichever command runs finds its own.
    Find<QLineEdit>(form, "Text1")->setText(u"TIMEOUT"_s);
    Find<QLineEdit>(form, "Text2")->setText(u"ok"_s);
    Find<QLineEdit>(form, "Text5")->setText(u"3, 1"_s);
    // Marker and text-set values go into the settings, which the marker and text-set windows read
    // when they open in the switch below.
    fake.settings.write(u"StartWith"_s, u"<B>"_s);
    fake.settings.write(u"EndWith"_s, u"</b>"_s);
    // "PEAR" differs in case from "pear" in the files.
    fake.settings.write(u"Combo1"_s, JoinTextSetItems({u"apple"_s, u"PEAR"_s}));
    Find<QCheckBox>(form, "Check1")->setChecked(true);
    Find<QCheckBox>(form, "Check14")->setChecked(true);
    // Between and TextSet run from their own windows, which are opened first.
    switch (command) {
        case Command::All:
            form.extractAllLines();
            break;
        case Command::Containing:
            form.extractContaining();
            break;
        case Command::NotContaining:
            form.extractNotContaining();
            break;
        case Command::Numbers:
            form.extractLinesByNumber();
            break;
        case Command::Between:
            form.showMarkerWindow();
            form.markerWindow()->startExtracting();
            break;
        case Command::TextSet:
            form.showTextSetWindow();
            form.textSetWindow()->startExtracting();
            break;
    }
    // publishPendingRows moves rows not yet shown into the table, so its size and the saved file
    // hold every result.
    form.modelOf(form.resultTable()).publishPendingRows();
    // An empty result on both sides would compare equal without testing anything, so at least one
    // row is required.
    EXPECT_GT(form.resultTable().size(), 0) << "the window found nothing to compare";
    // The fake save dialog answers with out, so saveResultsAsText writes there and the bytes are
    // read back.
    fake.dialogs.saveFileAnswers.enqueue(out);
    form.saveResultsAsText();
    return ReadAll(out);
}

class WindowJobRunByCli : public JobsTest, public ::testing::WithParamInterface<Command> {};

TEST_P(WindowJobRunByCli, GivesTheResultsTheWindowShows) {
    const Command command = GetParam();
    auto form = window();
    for (const QString& path : {inside, outside, utf16}) {
        form->inputFileList().appendRow(path);
    }
    const QByteArray shown = RunInWindow(*form, fake, command, folder.filePath(u"window.txt"_s));

    // The command just run is the one offered first; taking it saves the job.
    const QString job = folder.filePath(u"jobs/weekly"_s);
    // The queued path has no extension, which the save adds from the filter.
    fake.dialogs.saveFileAnswers.enqueue(job);
    form->saveJob();
    // saveJob shows the command choice before the save dialog, so the choice is second from last
    // among the dialogs shown.
    const ShownDialog& choice = fake.dialogs.shown[fake.dialogs.shown.size() - 2];
    ASSERT_EQ(choice.kind, ShownDialog::Kind::ChooseItem);
    const std::vector<Command> commands = EveryCommand();
    // The offered index is the run command's position in CommandTable.
    EXPECT_EQ(choice.current,
              int(std::find(commands.begin(), commands.end(), command) - commands.begin()));
    // The filter's extension is added to a name typed without one.
    const QByteArray text = ReadAll(job + u".tallowin"_s);
    // Files inside the job folder are stored relative to it, and the file outside keeps its
    // absolute path.
    EXPECT_TRUE(text.contains("{\"file\": \"data/a.csv\"}")) << text.constData();
    EXPECT_TRUE(text.contains("{\"file\": \"data/sub/w16.csv\"}")) << text.constData();
    EXPECT_TRUE(text.contains(("{\"file\": \"" + outside + "\"}").toUtf8())) << text.constData();

    // Run from another working folder: the relative paths are the job folder's.
    const CliOutcome outcome =
        cli({u"run"_s, job + u".tallowin"_s, u"--save-text"_s, folder.filePath(u"cli.txt"_s)},
            QDir::rootPath());
    // The run must succeed with no problem on standard error.
    EXPECT_EQ(outcome.status, 0) << outcome.err.constData();
    EXPECT_EQ(outcome.err, QByteArray());
    // The command line's text export must match the window's byte for byte.
    EXPECT_EQ(ReadAll(folder.filePath(u"cli.txt"_s)), shown);
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, WindowJobRunByCli, ::testing::ValuesIn(EveryCommand()),
                         [](const auto& info) {
                             // gtest parameter names allow only letters, digits and underscores,
                             // so the hyphen in "not-containing" is removed.
                             QString name = EntryOf(info.param).name;
                             return name.remove(u'-').toStdString();
                         });

// A command line with every kind of input, each command with its texts.
struct WrittenJobCase {
    // The command is the command's name and its texts; check runs after openJob, for what only
    // that command sets.
    const char* name;
    QStringList command;
    std::function<void(MainWindow&, FakePlatform&)> check;
};

class CommandLineJobOpenedInWindow : public JobsTest,
                                     public ::testing::WithParamInterface<WrittenJobCase> {};

TEST_P(CommandLineJobOpenedInWindow, RestoresEveryField) {
    // The list holds a path relative to the working folder, and names0 holds one path ended by a
    // NUL byte, for --list0.
    folder.write(u"jobs/list.txt"_s, "data/sub/w16.csv\r\n");
    folder.write(u"jobs/names0"_s, Bytes("elsewhere/c.csv\0"));
    QStringList arguments = GetParam().command;
    // "--" ends the options, so elsewhere/c.csv after it is a FILE argument.
    arguments << u"--dedupe"_s << u"--source"_s << u"--folder"_s << u"jobs/data"_s << u"--list"_s
              << u"jobs/list.txt"_s << u"--list0"_s << u"jobs/names0"_s << u"--save-xlsx"_s
              << u"jobs/out.xlsx"_s << u"--write-job"_s << u"jobs/weekly.tallowin"_s << u"--"_s
              << u"elsewhere/c.csv"_s;
    // With --write-job the command is only written: nothing is printed and out.xlsx is not
    // created.
    const CliOutcome written = cli(arguments);
    ASSERT_EQ(written.status, 0) << written.err.constData();
    EXPECT_EQ(written.out, QByteArray()) << "nothing is run";
    EXPECT_FALSE(QFile::exists(folder.filePath(u"jobs/out.xlsx"_s)));

    auto form = window();
    // A stale row: opening the job replaces the list, so this row is missing from expected.
    form->inputFileList().appendRow(u"/old/row.csv"_s);
    fake.dialogs.openFileAnswers.enqueue({folder.filePath(u"jobs/weekly.tallowin"_s)});
    form->openJob();
    // No message text means the job opened without complaint.
    EXPECT_TRUE(fake.dialogs.messageTexts().isEmpty())
        << fake.dialogs.messageTexts().join(u'\n').toStdString();
    // The file list as the command line gathers it: files, lists, then the folder scanned.
    // The list files' lines are read as the window reads them, from the working folder.
    const QStringList expected = {outside, u"data/sub/w16.csv"_s, u"elsewhere/c.csv"_s, inside,
                                  utf16};
    // The FILE argument comes first, as an absolute path, then the --list and --list0 lines as
    // written, then the folder scan: a.csv, then sub/w16.csv.
    EXPECT_EQ(RowTexts(form->inputFileList()), expected);
    // --dedupe and --source come back as window options.
    EXPECT_TRUE(form->removeDuplicates());
    EXPECT_TRUE(form->showSourceFilename());
    EXPECT_EQ(fake.settings.values.value(u"Check1"_s), u"1"_s);
    EXPECT_EQ(fake.settings.values.value(u"Check14"_s), u"1"_s);
    // The expected command is found by the name given as the first argument.
    const CommandEntry* named = EntryNamed(GetParam().command.front());
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(form->lastCommand(), named->command);
    GetParam().check(*form, fake);

    // Saved again from the window to its own file, the job keeps the output the window does
    // not show; a job saved to another file has none.
    fake.dialogs.saveFileAnswers.enqueue(folder.filePath(u"jobs/weekly.tallowin"_s));
    // The file already exists, and the queued Yes answers the message saveJob shows for it.
    fake.dialogs.answers.enqueue(MessageAnswer::Yes);
    form->saveJob();
    const Job again = ReadJobFile(folder.filePath(u"jobs/weekly.tallowin"_s));
    EXPECT_EQ(again.command, form->lastCommand());
    // Saved again to its own file, the job keeps the xlsx output and its absolute path.
    EXPECT_EQ(again.output, JobOutputFormat::Xlsx);
    EXPECT_EQ(again.outputPath, folder.filePath(u"jobs/out.xlsx"_s));
    fake.dialogs.saveFileAnswers.enqueue(folder.filePath(u"jobs/other.tallowin"_s));
    form->saveJob();
    const Job other = ReadJobFile(folder.filePath(u"jobs/other.tallowin"_s));
    // The job saved to another file has no output but the same inputs.
    EXPECT_EQ(other.output, JobOutputFormat::None);
    EXPECT_EQ(other.inputs, again.inputs);
}

// Containing text with leading spaces, a quote and a tab comes back unchanged in both the field
// and the settings. -s, --word and -P set the three check boxes. The numbers text is kept exactly
// as typed, "2.5" included. The markers are stored only in the settings and shown by the marker
// window when it opens.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, CommandLineJobOpenedInWindow,
    ::testing::Values(
        WrittenJobCase{"All", {u"all"_s}, [](MainWindow&, FakePlatform&) {}},
        WrittenJobCase{"Containing",
                       {u"containing"_s, u"  Time\"out\t"_s},
                       [](MainWindow& form, FakePlatform& fake) {
                           EXPECT_EQ(Find<QLineEdit>(form, "Text1")->text(), u"  Time\"out\t"_s);
                           EXPECT_EQ(fake.settings.values.value(u"Text1"_s), u"  Time\"out\t"_s);
                       }},
        WrittenJobCase{
            "ContainingWithSearchOptions",
            {u"containing"_s, u"-s"_s, u"--word"_s, u"-P"_s, u"T[a-z]+ou?t"_s},
            [](MainWindow& form, FakePlatform& fake) {
                EXPECT_EQ(Find<QLineEdit>(form, "Text1")->text(), u"T[a-z]+ou?t"_s);
                for (const char* name : {"MatchCase", "WholeWord", "RegularExpression"}) {
                    EXPECT_TRUE(Find<QCheckBox>(form, name)->isChecked()) << name;
                    EXPECT_EQ(fake.settings.values.value(QString::fromLatin1(name)), u"1"_s);
                }
            }},
        WrittenJobCase{"NotContaining",
                       {u"not-containing"_s, u",0,"_s},
                       [](MainWindow& form, FakePlatform& fake) {
                           EXPECT_EQ(Find<QLineEdit>(form, "Text2")->text(), u",0,"_s);
                           EXPECT_EQ(fake.settings.values.value(u"Text2"_s), u",0,"_s);
                       }},
        WrittenJobCase{"Numbers",
                       {u"numbers"_s, u"3, 1,2.5"_s},
                       [](MainWindow& form, FakePlatform& fake) {
                           EXPECT_EQ(Find<QLineEdit>(form, "Text5")->text(), u"3, 1,2.5"_s);
                           EXPECT_EQ(fake.settings.values.value(u"Text5"_s), u"3, 1,2.5"_s);
                       }},
        WrittenJobCase{"Between",
                       {u"between"_s, u"<b>"_s, u"€</b>"_s},
                       [](MainWindow& form, FakePlatform& fake) {
                           EXPECT_EQ(fake.settings.values.value(u"StartWith"_s), u"<b>"_s);
                           EXPECT_EQ(fake.settings.values.value(u"EndWith"_s), u"€</b>"_s);
                           // The marker window shows them when it opens.
                           form.showMarkerWindow();
                           EXPECT_EQ(form.markerWindow()->startMarker(), u"<b>"_s);
                           EXPECT_EQ(form.markerWindow()->endMarker(), u"€</b>"_s);
                       }},
        WrittenJobCase{"TextSet",
                       {u"textset"_s, u"--item"_s, u"apple"_s, u"--items-file"_s,
                        u"jobs/items.txt"_s, u"--item"_s, u"kiwi"_s},
                       [](MainWindow& form, FakePlatform& fake) {
                           // --item and --items-file merge in the order given: apple, then the
                           // file's pear and plum, then kiwi, with the file's empty line dropped.
                           const QStringList items{u"apple"_s, u"pear"_s, u"plum"_s, u"kiwi"_s};
                           EXPECT_EQ(StoredTextSetItems(fake.settings), items);
                           form.showTextSetWindow();
                           EXPECT_EQ(TextSetItems(form.textSetWindow()->textSet()), items);
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobsTest, AJobFolderMovedWholeKeepsItsInputs) {
    // a.csv is inside the job folder and c.csv outside it, and the output goes into the job folder
    // too.
    ASSERT_EQ(cli({u"containing"_s, u"timeout"_s, u"--source"_s, u"jobs/data/a.csv"_s,
                   u"elsewhere/c.csv"_s, u"--save-text"_s, u"jobs/out.txt"_s, u"--write-job"_s,
                   u"jobs/weekly.tallowin"_s})
                  .status,
              0);
    // The rename moves the whole job folder, so paths stored relative to it now point into
    // "moved".
    ASSERT_TRUE(QDir(folder.path()).rename(u"jobs"_s, u"moved"_s));
    const QString moved = folder.filePath(u"moved"_s);
    // The job runs from the root folder, so only its own folder can place the relative inputs and
    // output.
    const CliOutcome outcome = cli({u"run"_s, moved + u"/weekly.tallowin"_s}, QDir::rootPath());
    EXPECT_EQ(outcome.status, 0) << outcome.err.constData();
    // The job's output is written, in the moved folder; nothing goes to standard output.
    EXPECT_EQ(outcome.out, QByteArray());
    const QByteArray saved = ReadAll(moved + u"/out.txt"_s);
    // Source names are resolved against the moved folder, while the outside file keeps its
    // absolute path.
    EXPECT_TRUE(saved.contains((moved + u"/data/a.csv"_s).toUtf8())) << saved.constData();
    EXPECT_TRUE(saved.contains(outside.toUtf8())) << saved.constData();

    auto form = window();
    fake.dialogs.openFileAnswers.enqueue({moved + u"/weekly.tallowin"_s});
    form->openJob();
    // The window opens the same inputs from the moved job.
    EXPECT_EQ(RowTexts(form->inputFileList()), (QStringList{moved + u"/data/a.csv"_s, outside}));
}

// A name whose bytes are not UTF-8 is kept byte for byte through a job: saved from the window,
// run by tallowin-cli, opened again.
TEST_F(JobsTest, ANameThatIsNotUtf8KeepsItsBytes) {
    // writeNamed creates a file whose name holds a byte that is not UTF-8, and returns its path.
    const QString latin1 = folder.writeNamed("jobs/caf\xE9.csv", "first\n");
    auto form = window();
    form->inputFileList().appendRow(latin1);
    Find<QCheckBox>(form, "Check14")->setChecked(true);
    const QString job = folder.filePath(u"jobs/names.tallowin"_s);
    fake.dialogs.saveFileAnswers.enqueue(job);
    form->saveJob();
    EXPECT_TRUE(ReadAll(job).contains("{\"file\": \"caf\\udce9.csv\"}"))
        << ReadAll(job).constData();

    const CliOutcome outcome = cli({u"run"_s, job});
    EXPECT_EQ(outcome.status, 0) << outcome.err.constData();
    // The printed source is the path in the form ShownPath gives, followed by the file's one line.
    EXPECT_EQ(outcome.out, ShownPath(latin1).toUtf8() + "\tfirst\n");

    auto reopened = window();
    fake.dialogs.openFileAnswers.enqueue({job});
    reopened->openJob();
    // Reopened, the row is the very same name.
    EXPECT_EQ(RowTexts(reopened->inputFileList()), QStringList{latin1});
}

// Beside a symbolic link "lnk" to "real/target", "lnk/../NAME" is real/NAME: the job written
// from a command line reads, scans and writes the files that command line does, also when it
// runs from another working folder.
TEST_F(JobsTest, AJobReadsThroughALinkWhatItsCommandLineRead) {
    // The same names exist beside the link and beside its target, so the output shows which one
    // was read.
    folder.write(u"a.csv"_s, "beside the link\n");
    folder.write(u"logs/x.csv"_s, "logs beside the link\n");
    folder.write(u"real/a.csv"_s, "beside the target\n");
    folder.write(u"real/logs/x.csv"_s, "logs beside the target\n");
    ASSERT_TRUE(QDir().mkpath(folder.filePath(u"real/target"_s)));
    // lnk points to real/target, so the system resolves lnk/.. to real, not to the test folder.
    ASSERT_TRUE(QFile::link(u"real/target"_s, folder.filePath(u"lnk"_s)));
    const QStringList command = {u"all"_s,         u"lnk/../a.csv"_s, u"--folder"_s,
                                 u"lnk/../logs"_s, u"--save-text"_s,  u"lnk/../out.txt"_s};
    const QString out = folder.filePath(u"real/out.txt"_s);
    const CliOutcome direct = cli(command);
    ASSERT_EQ(direct.status, 0) << direct.err.constData();
    const QByteArray expected = ReadAll(out);
    // The trailing space is padding: "beside the target" (17 characters) is padded to the width of
    // "logs beside the target" (22), so this check cannot match that longer line.
    EXPECT_TRUE(expected.contains("\r\nbeside the target ")) << expected.constData();
    EXPECT_TRUE(expected.contains("\r\nlogs beside the target")) << expected.constData();
    EXPECT_FALSE(expected.contains("beside the link")) << expected.constData();
    // Removed so that, after the job runs, this file can only be the job's output.
    ASSERT_TRUE(QFile::remove(out));

    ASSERT_EQ(cli(command + QStringList{u"--write-job"_s, u"jobs/j.tallowin"_s}).status, 0);
    const CliOutcome outcome =
        cli({u"run"_s, folder.filePath(u"jobs/j.tallowin"_s)}, QDir::rootPath());
    EXPECT_EQ(outcome.status, 0) << outcome.err.constData();
    EXPECT_EQ(outcome.err, QByteArray());
    EXPECT_EQ(ReadAll(out), expected);
    // Nothing is written beside the link.
    EXPECT_FALSE(QFile::exists(folder.filePath(u"out.txt"_s)));
}

// The window reads a relative row (a line of a list file) from its working folder; the job it
// saves reads that same file wherever it runs.
TEST_F(JobsTest, ARelativeRowIsSavedAsTheFileTheWindowReads) {
    const QString before = QDir::currentPath();
    // The window resolves a relative row against the current folder, so the test folder is made
    // current for the save.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    auto form = window();
    form->inputFileList().appendRow(u"elsewhere/c.csv"_s);
    const QString job = folder.filePath(u"jobs/rows.tallowin"_s);
    fake.dialogs.saveFileAnswers.enqueue(job);
    form->saveJob();
    // The current folder is restored before the command line runs, and that run starts from the
    // root folder, so only the saved job can locate c.csv.
    QDir::setCurrent(before);

    const CliOutcome outcome = cli({u"run"_s, job}, QDir::rootPath());
    EXPECT_EQ(outcome.status, 0) << outcome.err.constData();
    // Both of c.csv's lines, which contain no search text because the job runs "all".
    EXPECT_EQ(outcome.out, "pear timeout\nno\n");
}

TEST_F(JobsTest, OutputsOnTheCommandLineReplaceTheJobsOutput) {
    ASSERT_EQ(cli({u"all"_s, u"jobs/data/a.csv"_s, u"--save-text"_s, u"jobs/out.txt"_s,
                   u"--write-job"_s, u"jobs/j.tallowin"_s})
                  .status,
              0);
    // Output options given to run replace the job's own text output.
    const CliOutcome outcome = cli({u"run"_s, u"jobs/j.tallowin"_s, u"--save-xlsx"_s,
                                    u"other.xlsx"_s, u"--problems-file"_s, u"p.txt"_s});
    EXPECT_EQ(outcome.status, 0) << outcome.err.constData();
    EXPECT_TRUE(QFile::exists(folder.filePath(u"other.xlsx"_s)));
    // The job's out.txt is not written, because the xlsx export replaced it.
    EXPECT_FALSE(QFile::exists(folder.filePath(u"jobs/out.txt"_s)));
    // The problems file is written and stays empty, because the run had no problems.
    EXPECT_EQ(ReadAll(folder.filePath(u"p.txt"_s)), QByteArray());

    // With the clipboard layout asked for, the results are printed and the job's file written.
    const CliOutcome printed = cli({u"run"_s, u"jobs/j.tallowin"_s, u"--clipboard-format"_s});
    EXPECT_EQ(printed.status, 0) << printed.err.constData();
    // a.csv's first line, ended with CRLF.
    EXPECT_TRUE(printed.out.startsWith("id,what\r\n")) << printed.out.constData();
    EXPECT_TRUE(QFile::exists(folder.filePath(u"jobs/out.txt"_s)));
}

TEST_F(JobsTest, AFolderIsScannedAnewAtEveryRun) {
    // Writing the job succeeds although the folder has no .txt file yet: the job stores the
    // folder, not files.
    ASSERT_EQ(cli({u"all"_s, u"--folder"_s, u"jobs/data"_s, u"--ext"_s, u"txt"_s, u"--write-job"_s,
                   u"jobs/j.tallowin"_s})
                  .status,
              0);
    // Status 2: no file matches yet.
    EXPECT_EQ(cli({u"run"_s, u"jobs/j.tallowin"_s}).status, 2) << "no files yet";
    // The file is in a sub-folder that did not exist when the job was written.
    folder.write(u"jobs/data/new/week.txt"_s, "found next week\n");
    const CliOutcome outcome = cli({u"run"_s, u"jobs/j.tallowin"_s});
    EXPECT_EQ(outcome.status, 0) << outcome.err.constData();
    EXPECT_EQ(outcome.out, "found next week\n");
}

TEST_F(JobsTest, AJobIsWrittenOnlyWhenItsItemsCanBeRead) {
    // The items file does not exist.
    const CliOutcome outcome = cli({u"textset"_s, u"--items-file"_s, u"none.txt"_s,
                                    u"jobs/data/a.csv"_s, u"--write-job"_s, u"j.tallowin"_s});
    // Status 1: the items could not be read, which is a problem rather than a usage error.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.err.contains("none.txt")) << outcome.err.constData();
    EXPECT_TRUE(outcome.err.contains("j.tallowin was not written")) << outcome.err.constData();
    // No job file is left behind.
    EXPECT_FALSE(QFile::exists(folder.filePath(u"j.tallowin"_s)));
}

// Each kind of job file that cannot be taken: a usage error naming the file and the field,
// and nothing read or written.
struct BadRunCase {
    const char* name;
    QByteArray job;
    // This prefix is added by the test, so each case gives only the part after it.
    QByteArray message;  // after "tallowin-cli: run: bad.tallowin: "
};

class BadJobRun : public JobsTest, public ::testing::WithParamInterface<BadRunCase> {};

TEST_P(BadJobRun, IsAUsageErrorNamingTheFileAndTheField) {
    folder.write(u"bad.tallowin"_s, GetParam().job);
    // --problems-file is given so the test can check that even that file is not created.
    const CliOutcome outcome = cli({u"run"_s, u"bad.tallowin"_s, u"--problems-file"_s, u"p.txt"_s});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "tallowin-cli: run: bad.tallowin: " + GetParam().message + "\n");
    EXPECT_EQ(outcome.out, QByteArray());
    // out.txt, the output some of these jobs name, must not appear.
    EXPECT_FALSE(QFile::exists(folder.filePath(u"out.txt"_s)));
    EXPECT_FALSE(QFile::exists(folder.filePath(u"p.txt"_s)));
}

// Broken JSON reports a line and column. An unknown version or command names the values that are
// accepted. A wrong type names the field's path with its index. A key given twice in one object is
// refused.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, BadJobRun,
    ::testing::Values(
        BadRunCase{"NotJson", "{\"version\": 1,\n\"command\": all}",
                   "not valid JSON at line 2, column 12: illegal number"},
        BadRunCase{
            "UnknownVersion",
            "{\"version\": 7, \"command\": \"all\", \"inputs\": [{\"file\": \"jobs/data/a.csv\"}], "
            "\"output\": {\"format\": \"text\", \"path\": \"out.txt\"}}",
            "field 'version': unknown version 7 (this program reads version 1)"},
        BadRunCase{"UnknownCommand",
                   "{\"version\": 1, \"command\": \"everything\", \"inputs\": []}",
                   "field 'command': unknown command 'everything' (one of all, containing, "
                   "not-containing, numbers, between, textset is expected)"},
        BadRunCase{"WrongType",
                   "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"file\": 12}]}",
                   "field 'inputs[0].file': expected text, found a number"},
        BadRunCase{"RepeatedField",
                   "{\"version\": 1, \"command\": \"all\", \"inputs\": [{\"file\": "
                   "\"jobs/data/a.csv\", \"file\": \"elsewhere/c.csv\"}], \"output\": {\"format\": "
                   "\"text\", \"path\": \"out.txt\"}}",
                   "field 'inputs[0].file': given twice"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobsTest, AMissingJobIsAUsageError) {
    // A missing job file is a usage error, with status 2.
    const CliOutcome outcome = cli({u"run"_s, u"none.tallowin"_s});
    EXPECT_EQ(outcome.status, 2);
    // The message has no field part, because nothing was read from the file.
    EXPECT_EQ(outcome.err, "tallowin-cli: run: File not found: none.tallowin\n");
}

}  // namespace
}  // namespace tallowin::testing
