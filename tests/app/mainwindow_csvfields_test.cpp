// "CSV fields", "Delimiter:" and "Search in:" in the main window: kept in the settings, the
// column names read from the first file of the list, the run description they make, a run of
// records into the results table, the "Remove Results" filters on one field, and jobs.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <functional>
#include <memory>

#include "app/commandpanel.h"
#include "extract/commandtable.h"
#include "extract/csvheader.h"
#include "linecommandsfixture.h"
#include "support/archivefixtures.h"
#include "support/controls.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::LineCommandsWindow;

QByteArray Utf16LeWithMark(const QString& text) {
    QStringEncoder encode(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encode(text);
}

class Form1CsvFields : public LineCommandsWindow {
protected:
    QCheckBox* csvFields() const { return Find<QCheckBox>(form, "CsvFields"); }
    QComboBox* delimiter() const { return Find<QComboBox>(form, "Delimiter"); }
    QComboBox* searchIn() const { return Find<QComboBox>(form, "SearchIn"); }

    // What "Search in" lists after "All fields", as shown.
    QStringList offered() const {
        QStringList names;
        for (int i = 0; i < searchIn()->count(); ++i) {
            names.append(searchIn()->itemText(i));
        }
        EXPECT_FALSE(names.isEmpty());
        if (!names.isEmpty()) {
            EXPECT_EQ(names.takeFirst(), u"All fields"_s);
        }
        return names;
    }

    void chooseDelimiter(const QString& caption) const {
        const int index = delimiter()->findText(caption);
        ASSERT_GE(index, 0) << caption.toStdString();
        delimiter()->setCurrentIndex(index);
    }
    void chooseColumn(const QString& name) const {
        const int index = searchIn()->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        searchIn()->setCurrentIndex(index);
    }

    // The results table as rows of cells, as the view shows them.
    QList<QStringList> cells() const {
        const RowList& table = form->resultTable();
        QList<QStringList> rows;
        for (qsizetype i = 0; i < table.size(); ++i) {
            QStringList row;
            for (int k = 0; k < table.columnTotal(); ++k) {
                row.append(table.cellText(i, k));
            }
            rows.append(row);
        }
        return rows;
    }

    // Extract All Lines, or Containing the text, with the options as the controls stand.
    void run(Command command, const QString& text = {}) const {
        if (command == Command::Containing) {
            Find<QLineEdit>(form, "Text1")->setText(text);
            Find<QPushButton>(form, "PushButton2")->click();
        } else {
            Find<QPushButton>(form, "PushButton13")->click();
        }
    }
};

const QByteArray kPeople = "id,name,country,amount\r\n1,Ann,NO,30\r\n2,Bob,SE,12\r\n";
// The same columns, one more and in another order, semicolon-separated with a quoted field
// that spans two lines.
const QByteArray kMorePeople =
    "country;id;name;city;amount\n"
    "DK;3;Cid;\"Aarhus\nC\";7\n"
    "NO;4;Dora;Oslo;5\n";

// Ticked or chosen, each control is kept under its name and comes back in the next window.
TEST_F(Form1CsvFields, ControlsAreKeptInTheSettingsAndRestored) {
    struct Case {
        bool fields;
        QString delimiter;
        QString column;  // empty: "All fields"
    };
    for (const Case& c : {Case{true, u";"_s, u"country"_s}, Case{true, u"Auto"_s, QString()},
                          Case{false, u"Tab"_s, QString()}, Case{true, u"|"_s, u"name"_s}}) {
        SCOPED_TRACE(c.delimiter.toStdString());
        form = std::make_unique<MainWindow>(fake.platform);
        form->load();
        // A header each delimiter splits into these names.
        QByteArray header = "id?name?country\n";
        header.replace('?', c.delimiter == u"Tab"_s    ? '\t'
                            : c.delimiter == u"Auto"_s ? ','
                                                       : c.delimiter.front().toLatin1());
        addFiles({header});
        csvFields()->setChecked(true);
        chooseDelimiter(c.delimiter);
        chooseColumn(c.column.isEmpty() ? u"All fields"_s : c.column);
        csvFields()->setChecked(c.fields);
        EXPECT_EQ(fake.settings.read(u"CsvFields"_s, {}), c.fields ? u"1"_s : u"0"_s);
        EXPECT_EQ(fake.settings.read(u"Delimiter"_s, {}), c.delimiter);
        EXPECT_EQ(fake.settings.read(u"SearchIn"_s, {}), c.column);

        auto again = std::make_unique<MainWindow>(fake.platform);
        again->load();
        again->inputFileList().appendRow(form->inputFileList().text(0));
        form = std::move(again);
        EXPECT_EQ(csvFields()->isChecked(), c.fields);
        EXPECT_EQ(delimiter()->currentText(), c.delimiter);
        EXPECT_EQ(delimiter()->isEnabled(), c.fields);
        EXPECT_EQ(searchIn()->isEnabled(), c.fields);
        // Nothing is read while the option is off.
        EXPECT_EQ(searchIn()->currentText(),
                  c.fields && !c.column.isEmpty() ? c.column : u"All fields"_s);
        EXPECT_EQ(offered(),
                  c.fields ? (QStringList{u"id"_s, u"name"_s, u"country"_s}) : QStringList());
    }
}

struct HeaderCase {
    const char* name;
    QString fileName;
    QByteArray bytes;  // null: the file is not there
    QString delimiter;
    QStringList offered;
};

class Form1SearchInNames : public Form1CsvFields,
                           public ::testing::WithParamInterface<HeaderCase> {};

// "Search in" lists the names of the first record of the first file, read as a run reads it.
TEST_P(Form1SearchInNames, AreTheFirstFilesHeader) {
    const HeaderCase& c = GetParam();
    const QString path =
        c.bytes.isNull() ? folder.filePath(c.fileName) : folder.write(c.fileName, c.bytes);
    form->inputFileList().appendRow(path);
    form->inputFileList().appendRow(folder.write(u"second.csv"_s, "other,names\n"));
    chooseDelimiter(c.delimiter);
    EXPECT_EQ(offered(), QStringList()) << "read while CSV fields is off";
    csvFields()->setChecked(true);
    EXPECT_EQ(offered(), c.offered);
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_TRUE(fake.errors.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Headers, Form1SearchInNames,
    ::testing::Values(
        HeaderCase{"Comma", u"a.csv"_s, kPeople, u"Auto"_s,
                   QStringList{u"id"_s, u"name"_s, u"country"_s, u"amount"_s}},
        HeaderCase{"Semicolon", u"a.csv"_s, kMorePeople, u"Auto"_s,
                   QStringList{u"country"_s, u"id"_s, u"name"_s, u"city"_s, u"amount"_s}},
        HeaderCase{"DelimiterChosen", u"a.csv"_s, "id;name,x|y\n", u","_s,
                   QStringList{u"id;name"_s, u"x|y"_s}},
        HeaderCase{"TabChosen", u"a.tsv"_s, "a b\tc,d\n", u"Tab"_s,
                   QStringList{u"a b"_s, u"c,d"_s}},
        // A quote stays open across the line end: one name, its line break shown as ↵.
        HeaderCase{"QuotedWithLineBreak", u"a.csv"_s,
                   "\"id\",\"full\r\nname\",\"say \"\"hi\"\"\"\n1,2,3\n", u"Auto"_s,
                   QStringList{u"id"_s, u"full↵name"_s, u"say \"hi\""_s}},
        HeaderCase{"Utf16WithMark", u"a.csv"_s, Utf16LeWithMark(u"nr;navn;by\r\n1;Åse;Bø\r\n"_s),
                   u"Auto"_s, QStringList{u"nr"_s, u"navn"_s, u"by"_s}},
        HeaderCase{"Utf8MarkAndLegacyByte", u"a.csv"_s, "\xEF\xBB\xBFid,na\xEFve,x\n", u"Auto"_s,
                   QStringList{u"id"_s, u"naïve"_s, u"x"_s}},
        HeaderCase{"Gzip", u"a.csv.gz"_s, testing::CompressedBytes("code|label\n7|seven\n", "gzip"),
                   u"Auto"_s, QStringList{u"code"_s, u"label"_s}},
        HeaderCase{"ZipFirstMember", u"a.zip"_s,
                   testing::ZipBytes({{"x/one.csv", "k,v\n1,2\n"}, {"two.csv", "p,q\n"}}),
                   u"Auto"_s, QStringList{u"k"_s, u"v"_s}},
        // Each name once; an empty name cannot be searched in.
        HeaderCase{"RepeatedAndEmptyNames", u"a.csv"_s, "a,,b,a\n", u"Auto"_s,
                   QStringList{u"a"_s, u"b"_s}},
        HeaderCase{"Missing", u"gone.csv"_s, QByteArray(), u"Auto"_s, QStringList()},
        HeaderCase{"Empty", u"a.csv"_s, "", u"Auto"_s, QStringList()},
        HeaderCase{"EmptyFirstLine", u"a.csv"_s, "\nid,name\n", u"Auto"_s, QStringList()},
        HeaderCase{"NotTheGzipItsNameSays", u"a.csv.gz"_s, "id,name\n", u"Auto"_s, QStringList()},
        HeaderCase{"FirstRecordTooLong", u"a.csv"_s,
                   "\"" + QByteArray(kCsvHeaderLimit + 10, 'x') + "\"\nid\n", u"Auto"_s,
                   QStringList()}),
    [](const auto& info) { return std::string(info.param.name); });

// The list is filled again when the first row, the option or the delimiter changes; the name
// chosen comes back whenever the list holds it.
TEST_F(Form1CsvFields, SearchInFollowsTheFirstFileAndKeepsTheNameChosen) {
    EXPECT_FALSE(delimiter()->isEnabled());
    EXPECT_FALSE(searchIn()->isEnabled());
    addFiles({kPeople, kMorePeople, "x;y\n"});
    csvFields()->setChecked(true);
    EXPECT_TRUE(delimiter()->isEnabled());
    EXPECT_TRUE(searchIn()->isEnabled());
    chooseColumn(u"name"_s);

    struct Step {
        const char* what;
        std::function<void()> change;
        QStringList offered;
        QString chosen;
    };
    RowList& files = form->inputFileList();
    const std::vector<Step> steps = {
        {"first row removed", [&] { files.removeRowAt(0); },
         QStringList{u"country"_s, u"id"_s, u"name"_s, u"city"_s, u"amount"_s}, u"name"_s},
        {"delimiter forced", [&] { chooseDelimiter(u","_s); },
         QStringList{u"country;id;name;city;amount"_s}, u"All fields"_s},
        {"delimiter back", [&] { chooseDelimiter(u"Auto"_s); },
         QStringList{u"country"_s, u"id"_s, u"name"_s, u"city"_s, u"amount"_s}, u"name"_s},
        {"first row lacks the name", [&] { files.removeRowAt(0); }, QStringList{u"x"_s, u"y"_s},
         u"All fields"_s},
        {"list cleared", [&] { files.clearRows(); }, QStringList(), u"All fields"_s},
        {"filled again", [&] { addFiles({kPeople}); },
         QStringList{u"id"_s, u"name"_s, u"country"_s, u"amount"_s}, u"name"_s},
        {"sorted",
         [&] {
             addFiles({"aaa,name\n"});
             files.sortByColumn(0, Qt::DescendingOrder);
         },
         QStringList{u"aaa"_s, u"name"_s}, u"name"_s},
        {"option off", [&] { csvFields()->setChecked(false); }, QStringList(), u"All fields"_s},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(offered(), step.offered);
        EXPECT_EQ(searchIn()->currentText(), step.chosen);
        // Only the user's choice changes what is kept.
        EXPECT_EQ(fake.settings.read(u"SearchIn"_s, {}), u"name"_s);
    }
    csvFields()->setChecked(true);
    chooseColumn(u"All fields"_s);
    EXPECT_EQ(fake.settings.read(u"SearchIn"_s, {}), QString());
}

// The run description takes the options for the commands that read records, the column for
// those that search one, and nothing while the option is off.
TEST_F(Form1CsvFields, TheRunDescriptionCarriesTheOptions) {
    addFiles({"id;name;country\n"});
    csvFields()->setChecked(true);
    chooseDelimiter(u";"_s);
    chooseColumn(u"country"_s);
    struct Case {
        Command command;
        bool fields;
        bool column;
    };
    for (const Case& c :
         {Case{Command::All, true, false}, Case{Command::Containing, true, true},
          Case{Command::NotContaining, true, true}, Case{Command::Numbers, true, false},
          Case{Command::Between, false, false}, Case{Command::TextSet, true, true}}) {
        const RunDescription run = form->describeRun(c.command);
        SCOPED_TRACE(EntryOf(c.command).name.toStdString());
        EXPECT_EQ(run.fields, c.fields);
        EXPECT_EQ(run.delimiter, c.fields ? QChar(u';') : QChar());
        EXPECT_EQ(run.column, c.column ? u"country"_s : QString());
    }
    // The boxes of the texts say where they are looked for.
    EXPECT_EQ(Find<QLineEdit>(form, "Text1")->placeholderText(),
              u"Text to find in country (case is ignored)"_s);
    EXPECT_EQ(Find<QLineEdit>(form, "Text2")->placeholderText(),
              u"Text to leave out in country (case is ignored)"_s);
    chooseDelimiter(u"Auto"_s);
    EXPECT_EQ(form->describeRun(Command::Containing).delimiter, QChar());
    csvFields()->setChecked(false);
    EXPECT_EQ(Find<QLineEdit>(form, "Text1")->placeholderText(),
              u"Text to find (case is ignored)"_s);
    for (const CommandEntry& entry : CommandTable()) {
        const RunDescription run = form->describeRun(entry.command);
        EXPECT_FALSE(run.fields) << entry.name.toStdString();
        EXPECT_EQ(run.delimiter, QChar()) << entry.name.toStdString();
        EXPECT_EQ(run.column, QString()) << entry.name.toStdString();
    }
}

struct RecordRunCase {
    const char* name;
    Command command;
    QString text;
    QString column;  // "Search in"; empty: "All fields"
    bool showSource;
    QStringList captions;
    QList<QStringList> cells;  // "#n" for the path of the n-th file
};

class Form1RecordRuns : public Form1CsvFields,
                        public ::testing::WithParamInterface<RecordRunCase> {};

// Two files of the same columns, one more and in another order: one column per field, each
// field under its name, the files' fields in the order their names first appear.
TEST_P(Form1RecordRuns, PutEachFieldInItsColumn) {
    const RecordRunCase& c = GetParam();
    addFiles({kPeople, kMorePeople});
    Find<QCheckBox>(form, "Check14")->setChecked(c.showSource);
    csvFields()->setChecked(true);
    chooseColumn(c.column.isEmpty() ? u"All fields"_s : c.column);
    run(c.command, c.text);
    EXPECT_EQ(captions(), c.captions);
    QList<QStringList> expected = c.cells;
    for (QStringList& row : expected) {
        for (QString& cell : row) {
            if (cell.startsWith(u'#')) {
                cell = form->inputFileList().text(cell.mid(1).toInt() - 1);
            }
        }
    }
    EXPECT_EQ(cells(), expected);
    EXPECT_TRUE(fake.dialogs.shown.empty())
        << fake.dialogs.messageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(fake.errors.reports.empty());
    expectAtRest();
}

const QStringList kUnion = {u"id"_s, u"name"_s, u"country"_s, u"amount"_s, u"city"_s};

INSTANTIATE_TEST_SUITE_P(
    Runs, Form1RecordRuns,
    ::testing::Values(
        RecordRunCase{"AllLines",
                      Command::All,
                      {},
                      {},
                      false,
                      kUnion,
                      QList<QStringList>{{u"1"_s, u"Ann"_s, u"NO"_s, u"30"_s, {}},
                                         {u"2"_s, u"Bob"_s, u"SE"_s, u"12"_s, {}},
                                         {u"3"_s, u"Cid"_s, u"DK"_s, u"7"_s, u"Aarhus\nC"_s},
                                         {u"4"_s, u"Dora"_s, u"NO"_s, u"5"_s, u"Oslo"_s}}},
        RecordRunCase{
            "AllLinesWithSource",
            Command::All,
            {},
            {},
            true,
            kUnion + QStringList{u"Source Filename"_s},
            QList<QStringList>{{u"1"_s, u"Ann"_s, u"NO"_s, u"30"_s, {}, u"#1"_s},
                               {u"2"_s, u"Bob"_s, u"SE"_s, u"12"_s, {}, u"#1"_s},
                               {u"3"_s, u"Cid"_s, u"DK"_s, u"7"_s, u"Aarhus\nC"_s, u"#2"_s},
                               {u"4"_s, u"Dora"_s, u"NO"_s, u"5"_s, u"Oslo"_s, u"#2"_s}}},
        // "o" is in Bob's and Dora's names, in NO and in Oslo: only the column chosen counts.
        RecordRunCase{"ContainingInOneColumn", Command::Containing, u"o"_s, u"name"_s, false,
                      kUnion,
                      QList<QStringList>{{u"2"_s, u"Bob"_s, u"SE"_s, u"12"_s, {}},
                                         {u"4"_s, u"Dora"_s, u"NO"_s, u"5"_s, u"Oslo"_s}}},
        RecordRunCase{"ContainingInAllFields",
                      Command::Containing,
                      u"o"_s,
                      {},
                      false,
                      kUnion,
                      QList<QStringList>{{u"1"_s, u"Ann"_s, u"NO"_s, u"30"_s, {}},
                                         {u"2"_s, u"Bob"_s, u"SE"_s, u"12"_s, {}},
                                         {u"4"_s, u"Dora"_s, u"NO"_s, u"5"_s, u"Oslo"_s}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With records in the table, "Remove Results" tests the field "Search in" names; otherwise
// the whole record.
TEST_F(Form1CsvFields, RemoveResultsTestsTheFieldSearchInNames) {
    struct Case {
        const char* name;
        QString column;
        bool fieldsAfterRun;  // "CSV fields" still ticked when the filter runs
        const char* button;
        QStringList names;  // the name field of the rows left
    };
    for (const Case& c :
         {Case{"InName", u"name"_s, true, "PushButton19", {u"Ann"_s, u"Cid"_s}},
          Case{"NotInName", u"name"_s, true, "PushButton20", {u"Bob"_s, u"Dora"_s}},
          Case{"InCountry", u"country"_s, true, "PushButton19", {u"Bob"_s, u"Cid"_s}},
          Case{"WholeRecord", {}, true, "PushButton19", {u"Cid"_s}},
          Case{"OptionOff", u"name"_s, false, "PushButton19", {u"Cid"_s}}}) {
        SCOPED_TRACE(c.name);
        form->inputFileList().clearRows();
        addFiles({kPeople, kMorePeople});
        csvFields()->setChecked(true);
        chooseColumn(u"All fields"_s);
        run(Command::All);
        ASSERT_EQ(form->resultTable().size(), 4);
        chooseColumn(c.column.isEmpty() ? u"All fields"_s : c.column);
        csvFields()->setChecked(c.fieldsAfterRun);
        fake.dialogs.inputs.enqueue(u"o"_s);
        Find<QPushButton>(form, c.button)->click();
        QStringList names;
        for (qsizetype i = 0; i < form->resultTable().size(); ++i) {
            names.append(form->resultTable().recordFields(i).value(1));
        }
        EXPECT_EQ(names, c.names);
    }
}

// A job saved from the window holds the three options as the controls stand, and opening it
// sets them again, as if chosen.
TEST_F(Form1CsvFields, JobsTakeTheOptionsAndGiveThemBack) {
    struct Case {
        bool fields;
        QChar delimiter;
        QString column;
        QString delimiterShown;
    };
    addFiles({"id|name|country\n"});
    for (const Case& c :
         {Case{true, u'|', u"country"_s, u"|"_s}, Case{true, QChar(), QString(), u"Auto"_s},
          Case{true, u'\t', QString(), u"Tab"_s}, Case{false, QChar(), QString(), u"Auto"_s}}) {
        SCOPED_TRACE(c.delimiterShown.toStdString());
        csvFields()->setChecked(true);
        chooseDelimiter(c.delimiterShown);
        chooseColumn(c.column.isEmpty() ? u"All fields"_s : c.column);
        csvFields()->setChecked(c.fields);
        const QString path = folder.filePath(u"j.tallowin"_s);
        const Job job = form->currentJob(Command::Containing, path);
        EXPECT_EQ(job.fields, c.fields);
        EXPECT_EQ(job.delimiter, c.delimiter);
        EXPECT_EQ(job.column, c.column);

        csvFields()->setChecked(!c.fields);
        chooseDelimiter(u";"_s);
        form->applyJob(job, path);
        EXPECT_EQ(csvFields()->isChecked(), c.fields);
        EXPECT_EQ(delimiter()->currentText(), c.delimiterShown);
        EXPECT_EQ(form->describeRun(Command::Containing).column, c.column);
        EXPECT_EQ(fake.settings.read(u"CsvFields"_s, {}), c.fields ? u"1"_s : u"0"_s);
        EXPECT_EQ(fake.settings.read(u"SearchIn"_s, {}), c.column);
    }
}

// A delimiter of a job's own, which the list does not offer, is shown and kept as well.
TEST_F(Form1CsvFields, AJobsOwnDelimiterIsAddedToTheList) {
    Job job;
    job.command = Command::Containing;
    job.fields = true;
    job.delimiter = u':';
    job.column = u"b"_s;
    job.inputs.push_back({RunInput::Kind::File, folder.write(u"c.txt"_s, "a:b:c\n1:2:3\n"), {}});
    form->applyJob(job, folder.filePath(u"j.tallowin"_s));
    EXPECT_EQ(delimiter()->currentText(), u":"_s);
    EXPECT_EQ(offered(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(searchIn()->currentText(), u"b"_s);
    const RunDescription run = form->describeRun(Command::Containing);
    EXPECT_EQ(run.delimiter, QChar(u':'));
    EXPECT_EQ(run.column, u"b"_s);
    EXPECT_EQ(fake.settings.read(u"Delimiter"_s, {}), u":"_s);

    // The next window shows it again.
    form = std::make_unique<MainWindow>(fake.platform);
    form->load();
    EXPECT_EQ(delimiter()->currentText(), u":"_s);
    EXPECT_EQ(form->describeRun(Command::Containing).delimiter, QChar(u':'));
}

}  // namespace
}  // namespace tallowin
