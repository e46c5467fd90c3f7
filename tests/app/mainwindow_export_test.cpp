/*
 * Drives the main window's save and export commands against fake dialogs, a fake spreadsheet
 * program and a temporary folder, then checks the messages shown, the bytes written, and that the
 * busy pointer and progress bar return to rest. Each test queues its dialog answers (save names,
 * filter choices, Yes or No) before it calls a command, and the fakes hand them out in the order
 * the command asks. The fixture builds the window on the fake platform, gives it the fake
 * spreadsheet, loads it, and points TMPDIR at its own folder so temporary workbooks land where the
 * tests can see them. Table-driven tests share one window, so each case clears the shown dialogs
 * and rewrites any file it depends on.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "app/mainwindow.h"
#include "support/fakes.h"
#include "support/fakespreadsheet.h"
#include "support/resulttable.h"
#include "support/testfiles.h"
#include "support/workbookreader.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FillList;
using testing::ShownDialog;
using testing::TempFolder;

// Shown by the installation probe; the export command follows it with kCommandMessage, to which
// kOfferWorkbook is appended after "\r\r" when there are results to save as a workbook instead.
const QString kProbeMessage =
    u"Excel is not installed on this computer. You need to have it installed to use this software without error."_s;
const QString kCommandMessage =
    u"Excel is not installed on this computer. You need to have it installed to use this feature."_s;
const QString kOfferWorkbook = u"Save the results as an Excel workbook file (.xlsx) instead?"_s;

// Points the user's temporary folder at a folder of the test while it lives.
class TemporaryFolderOverride {
public:
    // The old value is read before it is replaced so the destructor can put it back.
    explicit TemporaryFolderOverride(const QString& folder) : m_saved(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolderOverride() {
        // qgetenv gives an empty array both for an unset variable and for an empty one, so both
        // cases end with TMPDIR unset.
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
    // The form is built from fake.platform, so fake must be declared first; the spreadsheet is
    // attached before load() so the loaded window already uses it.
    Form1ExportTest() : form(fake.platform) {
        form.setSpreadsheetApplication(&spreadsheet);
        form.load();
    }

    // One column captioned "Results" with two rows, "ab" and "abcd"; the expected text and CSV
    // bytes in the tests below are built from exactly these cells.
    void fillResults() { FillList(form.resultTable(), {u"Results"_s}, {{u"ab"_s}, {u"abcd"_s}}); }

    // Where a button sits in the grid that holds it.
    static std::pair<int, int> GridCell(const MainWindow& window, QWidget* button) {
        // Searches every grid layout in the window and returns the first cell that holds the
        // button, ignoring spans; {-1, -1} means no grid holds it, so a misplaced button fails the
        // comparison instead of crashing.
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
    MainWindow form;
    TempFolder folder;
    // Declared after folder so folder.path() exists when the override is built; members are
    // destroyed in reverse order, so TMPDIR is restored before the folder is removed.
    TemporaryFolderOverride temporaryFolder{folder.path()};
};

TEST_F(Form1ExportTest, TheButtonsSitInTheResultRowAndRunTheirCommands) {
    auto* textButton = form.findChild<QPushButton*>(u"PushButton6"_s);
    auto* excelButton = form.findChild<QPushButton*>(u"PushButton12"_s);
    auto* csvButton = form.findChild<QPushButton*>(u"SaveResultsAsCsv"_s);
    ASSERT_NE(textButton, nullptr);
    ASSERT_NE(excelButton, nullptr);
    ASSERT_NE(csvButton, nullptr);
    EXPECT_EQ(textButton->text(), u"Save Results As Text File"_s);
    EXPECT_EQ(excelButton->text(), u"Save Results As Excel File"_s);
    EXPECT_EQ(csvButton->text(), u"Save Results As CSV File"_s);
    // All three save buttons share grid row 1, in columns 1, 2 and 3 from left to right.
    EXPECT_EQ(GridCell(form, textButton), std::make_pair(1, 1));
    EXPECT_EQ(GridCell(form, excelButton), std::make_pair(1, 2));
    EXPECT_EQ(GridCell(form, csvButton), std::make_pair(1, 3));

    form.show();
    QTest::mouseClick(textButton, Qt::LeftButton);
    // Nothing is queued for the save dialog, so the text command shows exactly one dialog and
    // stops there.
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].kind, ShownDialog::Kind::SaveFile);
    // The results table is still empty, so the export only asks the spreadsheet program whether it
    // is installed and shows nothing.
    QTest::mouseClick(excelButton, Qt::LeftButton);
    EXPECT_EQ(spreadsheet.probes, 1);
    // Cleared so the next check sees only the CSV button's dialog.
    fake.dialogs.shown.clear();
    QTest::mouseClick(csvButton, Qt::LeftButton);
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].kind, ShownDialog::Kind::SaveFile);
    EXPECT_EQ(fake.dialogs.shown[0].text, u"Save"_s);
    EXPECT_EQ(fake.dialogs.shown[0].filters,
              QStringList({u"CSV Files (*.csv)"_s, u"All Files (*)"_s}));
}

// The CSV button asks where (a bare name under "CSV Files" gets ".csv"), asks before
// replacing a file, writes the checked rows as CSV with a byte-order mark, field by field for
// records, and says "Done."; Cancel and No write nothing.
TEST_F(Form1ExportTest, TheCsvButtonSavesTheResultsWhereTheUserSays) {
    // One pass of the CSV command; records selects the record-style table instead of the
    // one-column results.
    struct CsvCase {
        const char* name;
        bool records;
        QString typed;  // empty for Cancel
        int filter;     // 0 CSV files, 1 all files
        QString written;
        std::optional<MessageAnswer> replace;  // the answer to the overwrite question, if asked
        QByteArray expected;                   // the written file's bytes afterwards
        QStringList messages;
    };
    // Byte-order mark, then each cell on its own line ending in CRLF, with no padding, unlike the
    // aligned text export.
    const QByteArray table = "\xEF\xBB\xBFResults\r\nab\r\nabcd\r\n";
    // Worked example from the records filled below: the header gains a Source column, "Smith,
    // John" is quoted because it holds a comma, the unchecked row with id 9 is left out, and the
    // row with only an id gives an empty name field ("2,,").
    const QByteArray records =
        "\xEF\xBB\xBFid,name,Source\r\n1,\"Smith, John\",/d/a.csv\r\n2,,/d/b.csv\r\n";
    const QByteArray old = "old\r\n";
    // The question names the full path of the file about to be replaced.
    const QString question =
        u"Are you sure you wish to overwrite "_s + folder.filePath(u"old.csv"_s) + u" ?"_s;
    const CsvCase cases[] = {
        {"a bare name gets .csv", false, u"bare"_s, 0, u"bare.csv"_s, {}, table, {u"Done."_s}},
        {"All Files keeps the name as typed",
         false,
         u"plain"_s,
         1,
         u"plain"_s,
         {},
         table,
         {u"Done."_s}},
        {"records, field by field",
         true,
         u"records.csv"_s,
         0,
         u"records.csv"_s,
         {},
         records,
         {u"Done."_s}},
        {"an existing file, Yes",
         false,
         u"old.csv"_s,
         0,
         u"old.csv"_s,
         MessageAnswer::Yes,
         table,
         {question, u"Done."_s}},
        {"an existing file, No",
         false,
         u"old.csv"_s,
         0,
         u"old.csv"_s,
         MessageAnswer::No,
         old,
         {question}},
        {"Cancel", false, u""_s, 0, u"old.csv"_s, {}, old, {}},
    };
    form.show();
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases alternate between the two kinds of table, so each one fills the table it needs
        // instead of relying on the previous case.
        if (c.records) {
            testing::FillRecords(form.resultTable(), {u"id"_s, u"name"_s}, true,
                                 {{{u"1"_s, u"Smith, John"_s}, u"/d/a.csv"_s},
                                  {{u"9"_s}, u"/d/x.csv"_s, false},
                                  {{u"2"_s}, u"/d/b.csv"_s}});
        } else {
            fillResults();
        }
        // Rewritten every pass so the Yes case's overwrite cannot change what the No and Cancel
        // cases expect to find.
        folder.write(u"old.csv"_s, old);
        fake.dialogs.shown.clear();
        // A null name makes the save dialog return nothing, which the command treats as Cancel;
        // then old.csv must keep its old bytes.
        fake.dialogs.saveFileAnswers.enqueue(c.typed.isEmpty() ? QString()
                                                               : folder.filePath(c.typed));
        fake.dialogs.saveFilterAnswers.enqueue(c.filter);
        // The answer is queued only when the question is expected, because an unused answer would
        // stay in the queue and be consumed by a later case.
        if (c.replace) {
            fake.dialogs.answers.enqueue(*c.replace);
        }
        QTest::mouseClick(form.findChild<QPushButton*>(u"SaveResultsAsCsv"_s), Qt::LeftButton);
        EXPECT_EQ(fake.dialogs.messageTexts(), c.messages);
        EXPECT_EQ(testing::ReadAll(folder.filePath(c.written)), c.expected);
        // Every outcome, including No and Cancel, must leave the pointer normal and the progress
        // bar empty with its idle caption.
        EXPECT_FALSE(form.isBusyPointer());
        EXPECT_EQ(form.progressValue(), 0);
        EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
    }
    EXPECT_TRUE(fake.errors.reports.empty());
}

// Nothing is queued for the save dialog, so it returns no name; the command must stop at that
// point, leaving the temporary folder empty and the window idle.
TEST_F(Form1ExportTest, TheSaveDialogAsksForATextFileAndCancelEndsTheCommand) {
    fillResults();
    form.saveResultsAsText();
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    const ShownDialog& dialog = fake.dialogs.shown[0];
    EXPECT_EQ(dialog.kind, ShownDialog::Kind::SaveFile);
    EXPECT_EQ(dialog.text, u"Save"_s);
    EXPECT_EQ(dialog.filters, QStringList({u"Text Files (*.txt)"_s, u"All Files (*)"_s}));
    EXPECT_FALSE(form.isBusyPointer());
    EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// One pass of the text export; existing and answer are set together whenever the overwrite
// question is expected.
struct SaveCase {
    const char* name;
    QString fileName;
    std::optional<QByteArray> existing;   // the file's bytes before the command
    std::optional<MessageAnswer> answer;  // to the overwrite question
    QByteArray expected;                  // the file's bytes after it
    QStringList messages;                 // every message shown, in order
    // Defaults to 0 so cases using the text filter can leave it out.
    int filter = 0;                       // selected in the save dialog: 0 text, 1 all files
};

TEST_F(Form1ExportTest, SavingAsksBeforeReplacingAndSaysDone) {
    // The column is padded to its widest cell: "Results" has 7 characters, so "ab" gets 5 spaces
    // and "abcd" gets 3, and each cell is followed by a tab and CRLF.
    const QByteArray aligned = "Results\t\r\nab     \t\r\nabcd   \t\r\n";
    const QByteArray old = "keep me\r\n";
    auto question = [&](const QString& name) {
        return u"Are you sure you wish to overwrite "_s + folder.filePath(name) + u" ?"_s;
    };
    const SaveCase cases[] = {
        {"a new file", u"new.txt"_s, std::nullopt, std::nullopt, aligned, {u"Done."_s}},
        {"a name without an extension is used as typed under All Files",
         u"results"_s,
         std::nullopt,
         std::nullopt,
         aligned,
         {u"Done."_s},
         1},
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
    // Filled once, because the text export leaves the table unchanged and every case expects the
    // same aligned bytes.
    fillResults();
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake.dialogs.shown.clear();
        if (c.existing) {
            folder.write(c.fileName, *c.existing);
        }
        if (c.answer) {
            fake.dialogs.answers.enqueue(*c.answer);
        }
        fake.dialogs.saveFileAnswers.enqueue(folder.filePath(c.fileName));
        fake.dialogs.saveFilterAnswers.enqueue(c.filter);
        form.saveResultsAsText();

        EXPECT_EQ(fake.dialogs.messageTexts(), c.messages);
        // Every message carries the "Tallowin" caption and no icon; the overwrite question offers
        // Yes and No, and any other message offers only Ok.
        for (const ShownDialog& shown : fake.dialogs.shown) {
            if (shown.kind == ShownDialog::Kind::Message) {
                EXPECT_EQ(shown.caption, u"Tallowin"_s);
                EXPECT_EQ(shown.icon, MessageIcon::None);
                const bool isQuestion = shown.text.startsWith(u"Are you sure"_s);
                EXPECT_EQ(shown.buttons, isQuestion ? MessageButtons::YesNo : MessageButtons::Ok);
            }
        }
        EXPECT_EQ(testing::ReadAll(folder.filePath(c.fileName)), c.expected);
        EXPECT_FALSE(form.isBusyPointer());
        EXPECT_EQ(form.progressValue(), 0);
        EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
    }
    // The bare name saved under All Files must not also appear with ".txt" added.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(u"results.txt"_s)));
    EXPECT_TRUE(fake.errors.reports.empty());
}

// A name typed without an extension under "Text Files" is saved with ".txt", and the
// overwrite question names the file that will be written.
TEST_F(Form1ExportTest, TheTextFilterGivesItsExtensionToABareName) {
    struct Case {
        const char* name;
        QString typed;
        int filter;
        QString written;
        // When true, the final file exists before the save and the overwrite question is answered
        // Yes.
        bool exists;  // the written name exists before, and the question is answered Yes
    };
    const Case cases[] = {
        {"a bare name gets .txt", u"bare"_s, 0, u"bare.txt"_s, false},
        {"a name with an extension keeps it", u"data.csv"_s, 0, u"data.csv"_s, false},
        {"All Files keeps the bare name", u"plain"_s, 1, u"plain"_s, false},
        {"the question names the final file", u"kept"_s, 0, u"kept.txt"_s, true},
    };
    fillResults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.dialogs.shown.clear();
        if (c.exists) {
            folder.write(c.written, "old\r\n");
            fake.dialogs.answers.enqueue(MessageAnswer::Yes);
        }
        // The typed name is passed as given; written is the name the command is expected to
        // produce from it and the chosen filter.
        fake.dialogs.saveFileAnswers.enqueue(folder.filePath(c.typed));
        fake.dialogs.saveFilterAnswers.enqueue(c.filter);
        form.saveResultsAsText();

        QStringList expected = {u"Done."_s};
        if (c.exists) {
            // The question must name the path with ".txt" already added, which shows the extension
            // is applied before the existence check.
            expected.prepend(u"Are you sure you wish to overwrite "_s + folder.filePath(c.written) +
                             u" ?"_s);
        }
        EXPECT_EQ(fake.dialogs.messageTexts(), expected);
        // Only the start is checked; SavingAsksBeforeReplacingAndSaysDone checks the full aligned
        // bytes.
        EXPECT_TRUE(testing::ReadAll(folder.filePath(c.written)).startsWith("Results"));
        // When an extension was added, nothing may also be written under the bare typed name.
        if (c.typed != c.written) {
            EXPECT_FALSE(QFileInfo::exists(folder.filePath(c.typed)));
        }
    }
    EXPECT_TRUE(fake.errors.reports.empty());
}

// Each way of saving from the window refuses one of the input files as its target, named
// directly or through a link, before it asks about replacing it: nothing is written.
TEST_F(Form1ExportTest, AnInputFileIsNeverASaveTarget) {
    fillResults();
    const QByteArray inputBytes = "apple,1\n";
    const QString input = folder.write(u"in.csv"_s, inputBytes);
    const QString link = folder.filePath(u"link.txt"_s);
    // The link's path differs from the input's, so the refusal has to compare files, not just the
    // names typed.
    ASSERT_TRUE(QFile::link(input, link));
    form.inputFileList().appendRow(input);
    // With no spreadsheet program, the export goes through the offer to save a workbook file, so
    // every route reaches a save dialog.
    spreadsheet.installed = false;
    const struct {
        const char* name;
        std::function<void()> save;
        QStringList messagesBefore;  // shown before the refusal
    } saves[] = {
        {"text file", [&] { form.saveResultsAsText(); }, {}},
        {"CSV file", [&] { form.saveResultsAsCsv(); }, {}},
        {"workbook instead",
         [&] {
             // Yes accepts the workbook offer, which is what leads to the save dialog.
             fake.dialogs.answers.enqueue(MessageAnswer::Yes);
             form.exportToSpreadsheet();
         },
         {kProbeMessage, kCommandMessage + u"\r\r"_s + kOfferWorkbook}},
        {"job", [&] { form.saveJob(); }, {}},
    };
    for (const auto& save : saves) {
        for (const QString& target : {input, link}) {
            fake.dialogs.shown.clear();
            fake.dialogs.saveFileAnswers.enqueue(target);
            // All Files is chosen so the queued path reaches the check without an extension being
            // added.
            fake.dialogs.saveFilterAnswers.enqueue(1);
            save.save();
            QStringList expected = save.messagesBefore;
            // The refusal repeats the path as it was chosen, the link's own path rather than the
            // file it points to, and must come before any overwrite question.
            expected.append(target + u" is one of the input files; choose another name"_s);
            EXPECT_EQ(fake.dialogs.messageTexts(), expected) << save.name;
            // Both the input and the link already exist, so a missing refusal would surface either
            // as an overwrite question or as changed input bytes.
            EXPECT_EQ(testing::ReadAll(input), inputBytes) << save.name;
            EXPECT_TRUE(fake.errors.reports.empty()) << save.name;
        }
    }
}

// A target inside a folder that does not exist cannot be opened for writing.
TEST_F(Form1ExportTest, AnUnwritableTargetIsReportedOnceAndNotCalledDone) {
    fillResults();
    const QString path = folder.filePath(u"no such folder/out.txt"_s);
    fake.dialogs.saveFileAnswers.enqueue(path);
    form.saveResultsAsText();
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    // Exactly one report, carrying the location and line the error handler was given, and no
    // "Done." message after the failure.
    EXPECT_EQ(fake.errors.reports[0].location, u"Main.SaveAlignedText"_s);
    EXPECT_EQ(fake.errors.reports[0].line, 106);
    EXPECT_TRUE(fake.errors.reports[0].description.contains(path));
    EXPECT_TRUE(fake.dialogs.messageTexts().isEmpty());
    EXPECT_FALSE(form.isBusyPointer());
    EXPECT_EQ(form.progressValue(), 0);
    EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
}

// Without a spreadsheet program the probe speaks, then the command offers a workbook file;
// No ends it. An empty table has nothing to offer.
TEST_F(Form1ExportTest, WithoutASpreadsheetProgramTheProbeSpeaksFirstThenTheCommand) {
    // A window that was never given a spreadsheet program must behave as if none were installed.
    MainWindow bare(fake.platform);  // no spreadsheet program given at all
    bare.load();
    // The second window already has one row, so it offers a workbook file in both passes.
    FillList(bare.resultTable(), {u"Results"_s}, {{u"ab"_s}});
    spreadsheet.installed = false;
    for (bool filled : {false, true}) {
        if (filled) {
            fillResults();
        }
        for (MainWindow* window : {&form, &bare}) {
            fake.dialogs.shown.clear();
            window->exportToSpreadsheet();
            ASSERT_EQ(fake.dialogs.shown.size(), 2u);
            EXPECT_EQ(fake.dialogs.shown[0].text, kProbeMessage);
            EXPECT_EQ(fake.dialogs.shown[0].buttons, MessageButtons::Ok);
            // Only the fixture's window with its table still empty gets the plain Ok message; a
            // table with rows turns the message into the Yes/No offer.
            if (window == &form && !filled) {
                EXPECT_EQ(fake.dialogs.shown[1].text, kCommandMessage);
                EXPECT_EQ(fake.dialogs.shown[1].buttons, MessageButtons::Ok);
            } else {
                // No answer is queued for the offer, and neither window may write or open
                // anything, as the checks after the loop confirm.
                EXPECT_EQ(fake.dialogs.shown[1].text, kCommandMessage + u"\r\r"_s + kOfferWorkbook);
                EXPECT_EQ(fake.dialogs.shown[1].buttons, MessageButtons::YesNo);
            }
            for (const ShownDialog& shown : fake.dialogs.shown) {
                EXPECT_EQ(shown.caption, u"Tallowin"_s);
            }
            EXPECT_FALSE(window->isBusyPointer());
        }
    }
    EXPECT_TRUE(spreadsheet.opened.isEmpty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(fake.errors.reports.empty());
}

// One parameterised run of the workbook fallback; typed and written differ when the command adds
// ".xlsx".
struct WorkbookSaveCase {
    const char* name;
    QStringList captions;
    std::vector<testing::TableRow> rows;
    QString typed;    // the name given in the save dialog; empty for Cancel
    QString written;  // the file that holds the workbook afterwards; empty for none
    std::optional<MessageAnswer> replace;  // the answer to the overwrite question, if asked
    QStringList sheet;                     // the rows read back from the workbook
};

class Form1WorkbookFallback : public Form1ExportTest,
                              public ::testing::WithParamInterface<WorkbookSaveCase> {};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const WorkbookSaveCase& c, std::ostream* os) {
    *os << c.name;
}

// Yes to the offer opens a save dialog for a workbook; the workbook is written there as the
// spreadsheet export writes it (every "=" kept), through the safe replace, with progress.
TEST_P(Form1WorkbookFallback, SavesTheWorkbookWhereTheUserSays) {
    const WorkbookSaveCase& c = GetParam();
    spreadsheet.installed = false;
    FillList(form.resultTable(), c.captions, c.rows);
    const QByteArray old = "an old file";
    // The existing file is created only for cases that expect the overwrite question.
    if (c.replace) {
        folder.write(c.written, old);
    }
    // Answers are queued in the order the command asks: Yes to the workbook offer first, then the
    // reply to the overwrite question, if there is one.
    fake.dialogs.answers.enqueue(MessageAnswer::Yes);
    if (c.replace) {
        fake.dialogs.answers.enqueue(*c.replace);
    }
    // Cancel is produced by queueing no name at all.
    if (!c.typed.isEmpty()) {
        fake.dialogs.saveFileAnswers.enqueue(folder.filePath(c.typed));
    }
    QStringList captions;
    bool busy = false;
    // Called each time the command yields to the event loop; it adds the progress caption only
    // when it differs from the last one recorded, and remembers whether the busy pointer was ever
    // on while the command worked.
    fake.events.onYield = [&](int) {
        if (captions.isEmpty() || captions.back() != form.progressText()) {
            captions.append(form.progressText());
        }
        busy = busy || form.isBusyPointer();
    };

    form.exportToSpreadsheet();

    // The probe message and the offer come first, so the save dialog is the third dialog shown.
    ASSERT_GE(fake.dialogs.shown.size(), 3u);
    const ShownDialog& dialog = fake.dialogs.shown[2];
    EXPECT_EQ(dialog.kind, ShownDialog::Kind::SaveFile);
    EXPECT_EQ(dialog.text, u"Save"_s);
    EXPECT_EQ(dialog.filters, QStringList{u"Excel Workbook (*.xlsx)"_s});
    QStringList messages = {kProbeMessage, kCommandMessage + u"\r\r"_s + kOfferWorkbook};
    if (c.replace) {
        messages.append(u"Are you sure you wish to overwrite "_s + folder.filePath(c.written) +
                        u" ?"_s);
    }
    // A workbook is written only when a name was given and either no question was asked or it was
    // answered Yes.
    const bool saved =
        !c.typed.isEmpty() && c.replace.value_or(MessageAnswer::Yes) == MessageAnswer::Yes;
    if (saved) {
        messages.append(u"Done."_s);
        EXPECT_EQ(testing::ReadWorkbookRows(folder.filePath(c.written)), c.sheet);
        EXPECT_TRUE(busy);
        // The caption names the file by its bare name, e.g. "Writing file: book.xlsx", not by its
        // full path.
        EXPECT_TRUE(captions.contains(u"Writing file: "_s + c.written))
            << captions.join(u", "_s).toStdString();
    } else if (c.replace) {
        EXPECT_EQ(testing::ReadAll(folder.filePath(c.written)), old);
    }
    EXPECT_EQ(fake.dialogs.messageTexts(), messages);
    // The folder must end up holding only the workbook (or nothing at all), so the replacement
    // leaves no side files behind.
    const QStringList expectedFiles = c.written.isEmpty() ? QStringList() : QStringList{c.written};
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              expectedFiles);
    EXPECT_TRUE(spreadsheet.opened.isEmpty());
    EXPECT_TRUE(fake.errors.reports.empty());
    EXPECT_FALSE(form.isBusyPointer());
    EXPECT_EQ(form.progressValue(), 0);
    EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
}

// The workbook fallback's write failure is reported under the export command's location.
TEST_F(Form1ExportTest, AWorkbookFileThatCannotBeWrittenIsReportedOnceAndNotCalledDone) {
    spreadsheet.installed = false;
    fillResults();
    const QString typed = folder.filePath(u"no such folder/book"_s);
    fake.dialogs.answers.enqueue(MessageAnswer::Yes);
    fake.dialogs.saveFileAnswers.enqueue(typed);
    form.exportToSpreadsheet();
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(fake.errors.reports[0].location, u"Form1.PushButton12_Click"_s);
    // The description names the path with ".xlsx" added, so the extension is applied before the
    // write is tried.
    EXPECT_TRUE(fake.errors.reports[0].description.contains(typed + u".xlsx"_s))
        << fake.errors.reports[0].description.toStdString();
    EXPECT_EQ(fake.dialogs.messageTexts(),
              QStringList({kProbeMessage, kCommandMessage + u"\r\r"_s + kOfferWorkbook}));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_FALSE(form.isBusyPointer());
    EXPECT_EQ(form.progressValue(), 0);
    EXPECT_EQ(form.progressText(), u"Progress Bar"_s);
}

const QStringList kTwoColumns = {u"Source Filename"_s, u"Extraction Results"_s};

// Worked example for the first case: "skipped" is an unchecked row and is left out, while "=1+1"
// and href="x" are read back as the same text, with no "=" removed; in the expected sheet rows,
// two cells are separated by "|".
INSTANTIATE_TEST_SUITE_P(
    Cases, Form1WorkbookFallback,
    ::testing::Values(
        WorkbookSaveCase{"OneColumnBareNameGetsXlsx",
                         {u"Results"_s},
                         {{u"=1+1"_s}, {u"href=\"x\""_s}, {u"skipped"_s, std::nullopt, false}},
                         u"book"_s,
                         u"book.xlsx"_s,
                         std::nullopt,
                         {u"Results"_s, u"=1+1"_s, u"href=\"x\""_s}},
        WorkbookSaveCase{"TwoColumnsKeepEveryEquals",
                         kTwoColumns,
                         {{u"/d/a=b.csv"_s, u"href=\"x\""_s}, {u"/d/c.csv"_s, u"=SUM(1)"_s}},
                         u"two.xlsx"_s,
                         u"two.xlsx"_s,
                         std::nullopt,
                         {u"Source Filename|Extraction Results"_s, u"/d/a=b.csv|href=\"x\""_s,
                          u"/d/c.csv|=SUM(1)"_s}},
        WorkbookSaveCase{"AnExistingFileIsReplacedOnYes",
                         {u"Results"_s},
                         {{u"new"_s}},
                         u"old"_s,
                         u"old.xlsx"_s,
                         MessageAnswer::Yes,
                         {u"Results"_s, u"new"_s}},
        WorkbookSaveCase{"AnExistingFileStaysOnNo",
                         {u"Results"_s},
                         {{u"new"_s}},
                         u"kept.xlsx"_s,
                         u"kept.xlsx"_s,
                         MessageAnswer::No,
                         {}},
        WorkbookSaveCase{"CancelWritesNothing",
                         {u"Results"_s},
                         {{u"new"_s}},
                         QString(),
                         QString(),
                         std::nullopt,
                         {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Asked on its own, the probe answers true without any dialog and false with only its own message.
TEST_F(Form1ExportTest, TheProbeAloneAnswersAndShowsItsOwnMessage) {
    EXPECT_TRUE(form.isSpreadsheetProgramInstalled());
    EXPECT_TRUE(fake.dialogs.shown.empty());
    spreadsheet.installed = false;
    EXPECT_FALSE(form.isSpreadsheetProgramInstalled());
    EXPECT_EQ(fake.dialogs.messageTexts(), QStringList({kProbeMessage}));
}

// The spreadsheet program is installed by default here, so the results are written to a workbook
// in the redirected temporary folder and handed to the program to open.
TEST_F(Form1ExportTest, TheResultsOpenAsANewWorkbookInTheTemporaryFolder) {
    fillResults();
    form.exportToSpreadsheet();
    ASSERT_EQ(spreadsheet.opened.size(), 1);
    const QFileInfo workbook(spreadsheet.opened[0]);
    EXPECT_EQ(workbook.absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_EQ(workbook.suffix(), u"xlsx"_s);
    // An .xlsx file is a zip container, so a real workbook starts with the zip signature "PK".
    EXPECT_TRUE(testing::ReadAll(workbook.filePath()).startsWith("PK"));
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_TRUE(fake.errors.reports.empty());
    EXPECT_FALSE(form.isBusyPointer());
}

// An empty table still triggers the installation probe, but no file is created or opened.
TEST_F(Form1ExportTest, AnEmptyTableOpensNothingAndSaysNothing) {
    form.exportToSpreadsheet();
    EXPECT_EQ(spreadsheet.probes, 1);
    EXPECT_TRUE(spreadsheet.opened.isEmpty());
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_FALSE(form.isBusyPointer());
}

// The workbook is written, but the fake program refuses to open it; the failure is reported once,
// and the pointer must not stay busy.
TEST_F(Form1ExportTest, AWorkbookTheProgramCannotOpenIsReportedAndThePointerComesBack) {
    fillResults();
    spreadsheet.opens = false;
    form.exportToSpreadsheet();
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(fake.errors.reports[0].location, u"Form1.PushButton12_Click"_s);
    EXPECT_EQ(fake.errors.reports[0].line, 108);
    EXPECT_FALSE(form.isBusyPointer());
}

}  // namespace
}  // namespace tallowin
