// Every command that changes the results, given inside the yields of every long operation that
// reads or fills them: it must not pull rows from under the operation (under AddressSanitizer a
// read of a freed row fails the test), and the operation must end exactly as it does alone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>

#include "app/mainwindow.h"
#include "app/markerwindow.h"
#include "app/reportlistview.h"
#include "app/textsetwindow.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/fakespreadsheet.h"
#include "support/resulttable.h"
#include "support/testfiles.h"
#include "support/workbookreader.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::ReadAll;
using testing::TempFolder;

// "FILE row N;" lines, enough of them for every operation to yield many times.
QByteArray Lines(const QString& file, int count) {
    // Lines("a", 2) gives "a row 1;\na row 2;\n"; the file's name leads each line, so the outcome
    // shows which file a row came from.
    QByteArray bytes;
    for (int i = 1; i <= count; ++i) {
        bytes += file.toUtf8() + " row " + QByteArray::number(i) + ";\n";
    }
    return bytes;
}

// A main window with three input files and 300 results, one of them unchecked.
struct Window {
    // Each Window has its own fake platform, spreadsheet and temp folders, so a reference window
    // and the test's window share nothing but the environment.
    Window() : form(fake.platform) {
        form.setSpreadsheetApplication(&spreadsheet);
        form.load();
        // Points TMPDIR at the scratch folder so temporary files the operations make land there;
        // the destructor removes the variable again.
        qputenv("TMPDIR", QFile::encodeName(scratch.path()));
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s}) {
            form.inputFileList().appendRow(folder.write(name + u".txt"_s, Lines(name, 300)));
        }
        // Results to read: the first file's lines, in two columns, one unchecked.
        std::vector<testing::TableRow> rows;
        for (int i = 1; i <= 300; ++i) {
            rows.push_back({u"a.txt"_s, u"a row "_s + QString::number(i)});
        }
        // Index 2, "a row 3", starts unchecked, so the outcome records one check mark that differs
        // from the rest.
        rows[2].checked = false;
        testing::FillList(form.resultTable(), {u"Source"_s, u"Results"_s}, rows);
        // Publishes the filled rows to the view's model at once, so selections and check clicks
        // can see them from the start.
        form.modelOf(form.resultTable()).publishPendingRows();
    }
    ~Window() { qunsetenv("TMPDIR"); }

    // Everything an operation leaves that the user can see: the rows and their check marks,
    // the clipboard, the files saved or opened, the messages and the problems.
    QString outcome() {
        QString text;
        const RowList& table = form.resultTable();
        for (qsizetype i = 0; i < table.size(); ++i) {
            // With more than one column the text comes from column 1; with one column, column 0 is
            // printed twice.
            text += (table.isChecked(i) ? u"[x] "_s : u"[ ] "_s) + table.cellText(i, 0) + u" | "_s +
                    table.cellText(i, table.columnTotal() > 1 ? 1 : 0) + u"\n"_s;
        }
        text += u"clipboard: "_s + fake.clipboard.text + u"\n"_s;
        // Only the save operations write savedPath, so this line appears only after one of them
        // ran.
        if (QFile::exists(savedPath())) {
            text += u"saved: "_s + QString::fromUtf8(ReadAll(savedPath())) + u"\n"_s;
        }
        for (const QString& workbook : spreadsheet.opened) {
            text += u"workbook: "_s + testing::ReadWorkbookRows(workbook).join(u'\n') + u"\n"_s;
        }
        text += u"messages: "_s + fake.dialogs.messageTexts().join(u" / "_s) + u"\n"_s;
        for (const auto& report : fake.errors.reports) {
            text += u"problem: "_s + report.description + u"\n"_s;
        }
        return text;
    }
    QString savedPath() const { return scratch.path() + u"/saved.txt"_s; }

    void selectFirstResult() {
        // Pending rows have no model index yet; publishing first lets index(0, 0) exist.
        form.modelOf(form.resultTable()).publishPendingRows();
        if (form.resultTable().isEmpty()) {
            return;
        }
        Find<ReportListView>(form, "ListView2")
            ->selectionModel()
            ->select(form.modelOf(form.resultTable()).index(0, 0),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void clickFirstCheckBox() {
        RowTableModel& table = form.modelOf(form.resultTable());
        table.publishPendingRows();
        if (!table.list().isEmpty()) {
            // Sets the check state through the model, the way the view does for a click on the
            // box.
            table.setData(table.index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
        }
    }

    testing::FakePlatform fake;
    testing::FakeSpreadsheetApplication spreadsheet;
    MainWindow form;
    TempFolder folder;
    TempFolder scratch;
};

using Action = std::function<void(Window&)>;

struct Operation {
    const char* name;
    Action start;
    int yieldAt;  // the yield at which the command is given
    bool fills;   // fills the results (check marks may change meanwhile) rather than reads them
};

struct Command {
    const char* name;
    Action give;
    // True for commands that change check marks; while rows are being filled, only the check marks
    // may then differ from the reference.
    bool changesChecks = false;
    bool saysBusy = true;  // refused with the note on the status line
};

// Opens the marker window from the main window, fills its two texts and starts its run with the
// marker window's own PushButton4.
void StartMarkers(Window& t) {
    Find<QPushButton>(t.form, "PushButton4")->click();
    Find<QLineEdit>(t.form.markerWindow(), "Text3")->setText(u"row"_s);
    Find<QLineEdit>(t.form.markerWindow(), "Text4")->setText(u";"_s);
    Find<QPushButton>(t.form.markerWindow(), "PushButton4")->click();
}

void StartTextSets(Window& t) {
    Find<QPushButton>(t.form, "PushButton15")->click();
    // Adds "row 1" only when the set is empty, so starting again in the same window does not grow
    // it.
    if (t.form.textSetWindow()->textSet().itemCount() == 0) {
        t.form.textSetWindow()->textSet().appendItem(u"row 1"_s);
    }
    Find<QPushButton>(t.form.textSetWindow(), "PushButton4")->click();
}

void SaveText(Window& t) {
    t.fake.dialogs.saveFileAnswers.enqueue(t.savedPath());
    Find<QPushButton>(t.form, "PushButton6")->click();
}

void SaveCsv(Window& t) {
    t.fake.dialogs.saveFileAnswers.enqueue(t.savedPath());
    Find<QPushButton>(t.form, "SaveResultsAsCsv")->click();
}

// Operations that read the results take the command at their 20th yield, and those that fill them
// at their 2nd.
const Operation kOperations[] = {
    {"SaveText", &SaveText, 20, false},
    {"SaveCsv", &SaveCsv, 20, false},
    {"Spreadsheet", [](Window& t) { Find<QPushButton>(t.form, "PushButton12")->click(); }, 20,
     false},
    {"WorkbookFile",
     [](Window& t) {
         // With no spreadsheet program installed, the Yes answer chooses saving a workbook file,
         // and the file answer gives its path.
         t.spreadsheet.installed = false;
         t.fake.dialogs.answers.enqueue(MessageAnswer::Yes);  // save a workbook file instead
         t.fake.dialogs.saveFileAnswers.enqueue(t.scratch.path() + u"/saved.xlsx"_s);
         Find<QPushButton>(t.form, "PushButton12")->click();
         t.spreadsheet.opened.append(t.scratch.path() + u"/saved.xlsx"_s);  // to compare it
     },
     20, false},
    {"Copy", [](Window& t) { Find<QPushButton>(t.form, "PushButton18")->click(); }, 20, false},
    {"AllLines", [](Window& t) { Find<QPushButton>(t.form, "PushButton13")->click(); }, 2, true},
    {"Containing",
     [](Window& t) {
         Find<QLineEdit>(t.form, "Text1")->setText(u"ROW 1"_s);
         Find<QPushButton>(t.form, "PushButton2")->click();
     },
     2, true},
    {"NotContaining",
     [](Window& t) {
         Find<QLineEdit>(t.form, "Text2")->setText(u"row 2"_s);
         Find<QPushButton>(t.form, "PushButton8")->click();
     },
     2, true},
    {"ByNumber",
     [](Window& t) {
         Find<QLineEdit>(t.form, "Text5")->setText(u"1, 5-9"_s);
         Find<QPushButton>(t.form, "PushButton7")->click();
     },
     2, true},
    {"Markers", &StartMarkers, 2, true},
    {"TextSets", &StartTextSets, 2, true},
};

// Commands given mid-operation; by default they leave check marks alone and must show the busy
// note.
const Command kCommands[] = {
    {"ClearList", [](Window& t) { Find<QPushButton>(t.form, "PushButton9")->click(); }},
    {"RemoveContaining",
     [](Window& t) {
         // The answer the remove command's input box will return.
         t.fake.dialogs.inputs.enqueue(u"1"_s);
         Find<QPushButton>(t.form, "PushButton19")->click();
     }},
    {"RemoveNotContaining",
     [](Window& t) {
         t.fake.dialogs.inputs.enqueue(u"1"_s);
         Find<QPushButton>(t.form, "PushButton20")->click();
     }},
    {"DeleteKey",
     [](Window& t) {
         t.selectFirstResult();
         // The Delete key on the view, with row 0 selected.
         QTest::keyClick(Find<ReportListView>(t.form, "ListView2"), Qt::Key_Delete);
     }},
    {"RemoveSelected",
     [](Window& t) {
         t.selectFirstResult();
         t.form.removeSelectedResults();
     }},
    {"RemoveUnchecked", [](Window& t) { t.form.removeUncheckedResults(); }},
    {"DoubleClick",
     [](Window& t) {
         t.selectFirstResult();
         t.form.removeDoubleClickedResult();
     }},
    {"SortByHeader", [](Window& t) { t.form.sortByColumn(0); }},
    {"SpaceKey",
     [](Window& t) {
         t.selectFirstResult();
         QTest::keyClick(Find<ReportListView>(t.form, "ListView2"), Qt::Key_Space);
     },
     true},
    {"CheckBoxClick", [](Window& t) { t.clickFirstCheckBox(); }, true, false},
    {"MenuUncheckAll",
     [](Window& t) {
         // The test owns the returned menu and deletes it after use.
         QMenu* menu = t.form.resultsContextMenu();
         for (QAction* action : menu->actions()) {
             // Finds the action by its text, so a renamed menu item would leave this command doing
             // nothing.
             if (action->text() == u"Uncheck All"_s) {
                 action->trigger();
             }
         }
         delete menu;
     },
     true, false},
    {"AllLines", [](Window& t) { Find<QPushButton>(t.form, "PushButton13")->click(); }},
    {"Containing",
     [](Window& t) {
         // The texts the operations use: a run reads its text box again after each yield.
         Find<QLineEdit>(t.form, "Text1")->setText(u"ROW 1"_s);
         Find<QPushButton>(t.form, "PushButton2")->click();
     }},
    {"NotContaining",
     [](Window& t) {
         Find<QLineEdit>(t.form, "Text2")->setText(u"row 2"_s);
         Find<QPushButton>(t.form, "PushButton8")->click();
     }},
    {"ByNumber",
     [](Window& t) {
         Find<QLineEdit>(t.form, "Text5")->setText(u"3"_s);
         Find<QPushButton>(t.form, "PushButton7")->click();
     }},
    {"Markers", &StartMarkers, false, false},
    {"TextSets", &StartTextSets, false, false},
    {"SaveText", &SaveText},
    {"SaveCsv", &SaveCsv},
    {"Spreadsheet", [](Window& t) { Find<QPushButton>(t.form, "PushButton12")->click(); }},
    {"Copy", [](Window& t) { Find<QPushButton>(t.form, "PushButton18")->click(); }},
};

// Lets gtest print a parameter by its name rather than its raw bytes.
void PrintTo(const Operation& operation, std::ostream* out) {
    *out << operation.name;
}
void PrintTo(const Command& command, std::ostream* out) {
    *out << command.name;
}

// Also a Window, so the test body uses its form, fakes and scratch folder directly.
class CommandDuringOperation : public ::testing::TestWithParam<std::tuple<Operation, Command>>,
                               public Window {};

TEST_P(CommandDuringOperation, IsRefusedAndTheOperationEndsAsItDoesAlone) {
    const auto& [operation, command] = GetParam();

    // The operation alone, in a window of its own, once per operation.
    static std::map<std::string, QString> outcomesAlone;
    // Reference outcomes are kept per operation across all commands, so each operation runs alone
    // only once; outcome() always has a clipboard line, so an empty entry can only mean not yet
    // run.
    QString& alone = outcomesAlone[operation.name];
    if (alone.isEmpty()) {
        // A separate window, so the reference run sees nothing this test does.
        Window reference;
        operation.start(reference);
        alone = reference.outcome();
    }
    // The reference window's destructor unset TMPDIR, so it is set again for this window.
    qputenv("TMPDIR", QFile::encodeName(scratch.path()));

    bool given = false;
    bool hadRows = false;
    QString statusAfterCommand;
    fake.events.onYield = [&](int count) {
        // Gives the command once, at the chosen yield; every other yield passes untouched.
        if (count != operation.yieldAt || given) {
            return;
        }
        given = true;
        // Records whether there were rows to protect; with none, the busy note is not required.
        hadRows = !form.resultTable().isEmpty();
        command.give(*this);
        // The status text as the command left it, before the operation goes on.
        statusAfterCommand = Find<QLabel>(form, "StatusLine")->text();
    };
    operation.start(*this);
    fake.events.onYield = nullptr;
    // Without this, an operation that ended early would pass without the command ever being given.
    ASSERT_TRUE(given) << "the operation did not reach yield " << operation.yieldAt;

    if (operation.fills && command.changesChecks) {
        // Check marks may change while rows are filled in; nothing else does.
        const QString together = outcome();
        // The same number of lines means no row was added or lost.
        EXPECT_EQ(together.count(u'\n'), alone.count(u'\n'));
        // Turning every mark into "[ ] " on both sides compares everything but the check marks.
        EXPECT_EQ(QString(together).replace(u"[x] "_s, u"[ ] "_s),
                  QString(alone).replace(u"[x] "_s, u"[ ] "_s));
        return;
    }
    EXPECT_EQ(outcome().toStdString(), alone.toStdString());
    // Commands marked saysBusy must leave kResultsBusyText on the status line when rows were
    // present.
    if (command.saysBusy && hadRows) {
        EXPECT_EQ(statusAfterCommand, kResultsBusyText);
    }
    // Once the operation has ended, the note gives way to the count again.
    form.modelOf(form.resultTable()).publishPendingRows();
    EXPECT_EQ(Find<QLabel>(form, "StatusLine")->text(), ResultCountText(form.resultTable().size()));
}

// Every operation crossed with every command, each test named operation_command, for example
// SaveText_ClearList.
INSTANTIATE_TEST_SUITE_P(EveryPair, CommandDuringOperation,
                         ::testing::Combine(::testing::ValuesIn(kOperations),
                                            ::testing::ValuesIn(kCommands)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Refused while in use, and only then: the same commands work once the operation has ended.
class ResultsInUse : public ::testing::Test, public Window {};

TEST_F(ResultsInUse, CommandsWorkAgainOnceTheOperationHasEnded) {
    bool refused = false;
    fake.events.onYield = [&](int count) {
        if (count == 20) {
            // Clear is pressed in the middle of saving.
            Find<QPushButton>(form, "PushButton9")->click();
            // Still 300 rows means the clear was refused.
            refused = form.resultTable().size() == 300;
        }
    };
    SaveText(*this);
    fake.events.onYield = nullptr;
    EXPECT_TRUE(refused);
    // The same button, pressed after the save has ended, empties the table.
    Find<QPushButton>(form, "PushButton9")->click();
    EXPECT_EQ(form.resultTable().size(), 0);
}

}  // namespace
}  // namespace tallowin
