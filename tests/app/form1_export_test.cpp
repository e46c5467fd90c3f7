/*
 * Drives Form1's two export commands against a fake platform, fake dialogs and a fake spreadsheet
 * program. The text-file tests check the save dialog, the overwrite question, the written bytes,
 * the error reports and the progress bar coming back to rest. The workbook tests check the
 * installation probe and its messages, where the workbook lands, and a program that cannot open
 * it. The fixture builds the fakes, then the form, loads it, and points TMPDIR at a test folder so
 * written workbooks can be inspected there. fillResults gives a one-column table of two rows when
 * a test needs data.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QTest>

#include "app/form1.h"
#include "support/fakes.h"
#include "support/fakespreadsheet.h"
#include "support/resulttable.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FillList;
using testing::ShownDialog;
using testing::TempFolder;

const QString kProbeMessage =
    u"Excel is not installed on this computer. You need to have it installed to use this software without error."_s;
const QString kCommandMessage =
    u"Excel is not installed on this computer. You need to have it installed to use this feature."_s;

// Points the user's temporary folder at a folder of the test while it lives.
class TemporaryFolderOverride {
public:
    // The old value is kept so the destructor can restore it; an unset variable and an empty one
    // both read as empty, and either is restored by unsetting.
    explicit TemporaryFolderOverride(const QString& folder) : m_saved(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolderOverride() {
        if (m_saved.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", m_saved);
        }
    }

private:
    QByteArray m_saved;
};

class Form1ExportTest : public ::testing::Test {
protected:
    // form is built from fake.platform, which is declared before it, and gets the spreadsheet
    // program before Form_Load runs.
    Form1ExportTest() : form(fake.platform) {
        form.setSpreadsheetApplication(&spreadsheet);
        form.Form_Load();
    }

    void fillResults() { FillList(form.resultTable(), {u"Results"_s}, {{u"ab"_s}, {u"abcd"_s}}); }

    // Where a button sits in the grid that holds it.
    static std::pair<int, int> GridCell(const Form1& window, QWidget* button) {
        // Searches every grid under the window; indexOf gives -1 for a grid without the button,
        // and {-1, -1} comes back when none holds it.
        for (QGridLayout* grid : window.findChildren<QGridLayout*>()) {
            const int index = grid->indexOf(button);
            if (index >= 0) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
                return {row, column};
            }
        }
        return {-1, -1};
    }

    testing::FakePlatform fake;
    testing::FakeSpreadsheetApplication spreadsheet;
    Form1 form;
    TempFolder folder;
    // Declared after folder so folder.path() exists when the override is built; it is destroyed
    // first, so TMPDIR is restored before the folder goes.
    TemporaryFolderOverride temporaryFolder{folder.path()};
};

TEST_F(Form1ExportTest, TheButtonsSitInTheResultRowAndRunTheirCommands) {
    auto* textButton = form.findChild<QPushButton*>(u"PushButton6"_s);
    auto* excelButton = form.findChild<QPushButton*>(u"PushButton12"_s);
    ASSERT_NE(textButton, nullptr);
    ASSERT_NE(excelButton, nullptr);
    EXPECT_EQ(textButton->text(), u"Save Results As Text File"_s);
    EXPECT_EQ(excelButton->text(), u"Save Results As Excel File"_s);
    // Both buttons sit in grid row 1, the text button in column 1 and the workbook button beside
    // it in column 2.
    EXPECT_EQ(GridCell(form, textButton), std::make_pair(1, 1));
    EXPECT_EQ(GridCell(form, excelButton), std::make_pair(1, 2));

    form.show();
    QTest::mouseClick(textButton, Qt::LeftButton);
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].kind, ShownDialog::Kind::SaveFile);
    QTest::mouseClick(excelButton, Qt::LeftButton);
    // One click on the workbook button probes for the spreadsheet program exactly once.
    EXPECT_EQ(spreadsheet.probes, 1);
}

TEST_F(Form1ExportTest, TheSaveDialogAsksForATextFileAndCancelEndsTheCommand) {
    fillResults();
    form.PushButton6_Click();
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    const ShownDialog& dialog = fake.dialogs.shown[0];
    EXPECT_EQ(dialog.kind, ShownDialog::Kind::SaveFile);
    EXPECT_EQ(dialog.text, u"Save"_s);
    EXPECT_EQ(dialog.filters, QStringList({u"Text Files (*.txt)"_s, u"All Files (*)"_s}));
    // After the dialog is cancelled, the pointer is normal, the bar keeps its rest caption and
    // nothing was written.
    EXPECT_FALSE(form.isBusyPointer());
    EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

struct SaveCase {
    const char* name;
    QString fileName;
    std::optional<QByteArray> existing;   // the file's bytes before the command
    std::optional<MessageAnswer> answer;  // to the overwrite question
    QByteArray expected;                  // the file's bytes after it
    QStringList messages;                 // every message shown, in order
};

TEST_F(Form1ExportTest, SavingAsksBeforeReplacingAndSaysDone) {
    // Every column is 7 wide because the caption "Results" is the widest text against cells of 2
    // and 4 characters, so "ab" gets 5 spaces and "abcd" 3, each cell then a TAB and each line CR
    // LF.
    const QByteArray aligned = "Results\t\r\nab     \t\r\nabcd   \t\r\n";
    const QByteArray old = "keep me\r\n";
    auto question = [&](const QString& name) {
        return u"Are you sure you wish to overwrite "_s + folder.filePath(name) + u" ?"_s;
    };
    // The four cases run in turn on the same form and table; in the No case the old bytes stay and
    // no "Done." is shown.
    const SaveCase cases[] = {
        {"a new file", u"new.txt"_s, std::nullopt, std::nullopt, aligned, {u"Done."_s}},
        {"a name without an extension is used as typed",
         u"results"_s,
         std::nullopt,
         std::nullopt,
         aligned,
         {u"Done."_s}},
        {"an existing file, Yes",
         u"old-yes.txt"_s,
         old,
         MessageAnswer::Yes,
         aligned,
         {question(u"old-yes.txt"_s), u"Done."_s}},
        {"an existing file, No",
         u"old-no.txt"_s,
         old,
         MessageAnswer::No,
         old,
         {question(u"old-no.txt"_s)}},
    };
    fillResults();
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the dialog record is cleared per case; error reports accumulate, so the check after
        // the loop covers all four cases.
        fake.dialogs.shown.clear();
        if (c.existing) {
            folder.write(c.fileName, *c.existing);
        }
        // An answer is queued only where the file already exists, as only then is the overwrite
        // question expected.
        if (c.answer) {
            fake.dialogs.answers.enqueue(*c.answer);
        }
        // The save dialog answers with the full path; the name without an extension must be saved
        // as typed, which the check for a missing results.txt after the loop confirms.
        fake.dialogs.saveFileAnswers.enqueue(folder.filePath(c.fileName));
        form.PushButton6_Click();

        EXPECT_EQ(fake.dialogs.messageTexts(), c.messages);
        for (const ShownDialog& shown : fake.dialogs.shown) {
            if (shown.kind == ShownDialog::Kind::Message) {
                EXPECT_EQ(shown.caption, u"Tallowin"_s);
                EXPECT_EQ(shown.icon, MessageIcon::None);
                // Messages are told apart by their text: the overwrite question offers Yes and No,
                // every other message only OK.
                const bool isQuestion = shown.text.startsWith(u"Are you sure"_s);
                EXPECT_EQ(shown.buttons, isQuestion ? MessageButtons::YesNo : MessageButtons::Ok);
            }
        }
        EXPECT_EQ(testing::ReadAll(folder.filePath(c.fileName)), c.expected);
        EXPECT_FALSE(form.isBusyPointer());
        // However the case ends, the bar is back at value 0 with its rest caption.
        EXPECT_EQ(form.progressValue(), 0);
        EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(u"results.txt"_s)));
    EXPECT_TRUE(fake.errors.reports.empty());
}

TEST_F(Form1ExportTest, AnUnwritableTargetIsReportedOnceAndNotCalledDone) {
    fillResults();
    const QString path = folder.filePath(u"no such folder/out.txt"_s);
    fake.dialogs.saveFileAnswers.enqueue(path);
    form.PushButton6_Click();
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    // A target in a folder that does not exist fails when the file is opened, step 106, reported
    // once with the path in its description and followed by no "Done." message.
    EXPECT_EQ(fake.errors.reports[0].location, u"Main.SaveListviewProperlySpaced"_s);
    EXPECT_EQ(fake.errors.reports[0].line, 106);
    EXPECT_TRUE(fake.errors.reports[0].description.contains(path));
    EXPECT_TRUE(fake.dialogs.messageTexts().isEmpty());
    EXPECT_FALSE(form.isBusyPointer());
    EXPECT_EQ(form.progressValue(), 0);
    EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
}

TEST_F(Form1ExportTest, WithoutASpreadsheetProgramTheProbeSpeaksFirstThenTheCommand) {
    fillResults();
    // A window given no spreadsheet program at all must behave exactly like one whose program
    // reports that it is not installed.
    Form1 bare(fake.platform);  // no spreadsheet program given at all
    bare.Form_Load();
    spreadsheet.installed = false;
    for (Form1* window : {&form, &bare}) {
        fake.dialogs.shown.clear();
        window->PushButton12_Click();
        // Two messages, in this order: the probe's own, then the command's.
        EXPECT_EQ(fake.dialogs.messageTexts(), QStringList({kProbeMessage, kCommandMessage}));
        for (const ShownDialog& shown : fake.dialogs.shown) {
            EXPECT_EQ(shown.caption, u"Tallowin"_s);
            EXPECT_EQ(shown.buttons, MessageButtons::Ok);
        }
        EXPECT_FALSE(window->isBusyPointer());
    }
    EXPECT_TRUE(spreadsheet.opened.isEmpty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(fake.errors.reports.empty());
}

TEST_F(Form1ExportTest, TheProbeAloneAnswersAndShowsItsOwnMessage) {
    // The probe on its own stays silent when the program is installed and shows only its own
    // message when it is not.
    EXPECT_TRUE(form.SaveResultsAsExcelFileIsExcelInstalled());
    EXPECT_TRUE(fake.dialogs.shown.empty());
    spreadsheet.installed = false;
    EXPECT_FALSE(form.SaveResultsAsExcelFileIsExcelInstalled());
    EXPECT_EQ(fake.dialogs.messageTexts(), QStringList({kProbeMessage}));
}

TEST_F(Form1ExportTest, TheResultsOpenAsANewWorkbookInTheTemporaryFolder) {
    fillResults();
    form.PushButton12_Click();
    ASSERT_EQ(spreadsheet.opened.size(), 1);
    const QFileInfo workbook(spreadsheet.opened[0]);
    // The workbook lands in the overridden temporary folder with suffix xlsx, and its bytes begin
    // with "PK", the start of a zip archive.
    EXPECT_EQ(workbook.absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_EQ(workbook.suffix(), u"xlsx"_s);
    EXPECT_TRUE(testing::ReadAll(workbook.filePath()).startsWith("PK"));
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_TRUE(fake.errors.reports.empty());
    EXPECT_FALSE(form.isBusyPointer());
}

TEST_F(Form1ExportTest, AnEmptyTableOpensNothingAndSaysNothing) {
    form.PushButton12_Click();
    // An empty table is still probed once, but nothing is written, opened or shown.
    EXPECT_EQ(spreadsheet.probes, 1);
    EXPECT_TRUE(spreadsheet.opened.isEmpty());
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_FALSE(form.isBusyPointer());
}

TEST_F(Form1ExportTest, AWorkbookTheProgramCannotOpenIsReportedAndThePointerComesBack) {
    fillResults();
    // The fake refuses to open the workbook; the click handler reports it once at step 108, and
    // the busy pointer is restored.
    spreadsheet.opens = false;
    form.PushButton12_Click();
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(fake.errors.reports[0].location, u"Form1.PushButton12_Click"_s);
    EXPECT_EQ(fake.errors.reports[0].line, 108);
    EXPECT_FALSE(form.isBusyPointer());
}

}  // namespace
}  // namespace tallowin
