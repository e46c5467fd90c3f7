/*
 * Builds the panel of extraction options and command buttons, writes every option and box text to
 * the settings store as it changes, and signals the window when a command or help button is
 * clicked or when the field reading or the description changes. The constructor lays out the
 * option group, the CSV field row and a grid of commands. Later the restore methods and the
 * setters fill the controls from settings or a job, and each change writes straight back.
 * m_refillingColumns guards the "Search in" list, so that refilling it from a header or setting it
 * from a job does not overwrite the stored column.
 */
#include "app/commandpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "app/windowlook.h"
#include "extract/commandtable.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// These keys are also the check boxes' object names, so each toggle writes its value under its own
// object name and restoreOptions reads it back the same way.
const QString kRemoveDuplicatesKey = u"Check1"_s;
const QString kShowSourceFilenameKey = u"Check14"_s;
const QString kMatchCaseKey = u"MatchCase"_s;
const QString kWholeWordKey = u"WholeWord"_s;
const QString kRegexKey = u"RegularExpression"_s;

// A column's name as one line of a list: a line break inside it shows as ↵.
QString ShownColumnName(QString name) {
    // The CRLF pair is replaced first so it gives one arrow, not two: "a\r\nb" becomes "a↵b".
    name.replace(u"\r\n"_s, u"\u21B5"_s);
    name.replace(u'\n', u'\u21B5');
    name.replace(u'\r', u'\u21B5');
    return name;
}

// What each box asks for, by its name, under the search options, in the column searched
// (empty: every field, or the whole line).
QString BoxPurpose(const QString& name, const SearchOptions& options, const QString& column) {
    // Any box other than Text1 and Text2 is taken to be the line-numbers box.
    if (name != u"Text1"_s && name != u"Text2"_s) {
        return u"Line numbers, e.g. 1,3,4"_s;
    }
    const QString what = options.regex ? u"Pattern"_s : u"Text"_s;
    QString purpose = name == u"Text1"_s ? u" to find"_s : u" to leave out"_s;
    if (!column.isEmpty()) {
        purpose += u" in "_s + ShownColumnName(column);
    }
    QStringList how;
    if (!options.matchCase) {
        how.append(u"case is ignored"_s);
    }
    if (options.wholeWord) {
        how.append(u"whole words"_s);
    }
    // With regex off, case ignored and whole words on, Text2 searched in column Name reads "Text
    // to leave out in Name (case is ignored, whole words)".
    return what + purpose + (how.isEmpty() ? QString() : u" ("_s + how.join(u", "_s) + u')');
}

QCheckBox* MakeOption(const QString& name, const QString& caption) {
    auto* option = new QCheckBox(caption);
    option->setObjectName(name);
    return option;
}

// The delimiters offered, by their captions; "Auto" takes each file's own.
struct DelimiterEntry {
    QString caption;
    QChar delimiter;
};
// Auto's null QChar becomes empty item data. chooseDelimiter and delimiterChosen rely on these
// entries being the first items of the list.
const std::vector<DelimiterEntry> kDelimiters = {
    {u"Auto"_s, QChar()}, {u","_s, u','}, {u";"_s, u';'}, {u"Tab"_s, u'\t'}, {u"|"_s, u'|'}};

// How a delimiter none of the entries names (one a job gives) is shown: itself, or its code
// when it would not show.
QString DelimiterCaption(QChar delimiter) {
    // A delimiter such as ':' shows as itself, while a space shows as "U+0020".
    if (delimiter.isPrint() && !delimiter.isSpace()) {
        return QString(delimiter);
    }
    return u"U+"_s + QString::number(delimiter.unicode(), 16).toUpper().rightJustified(4, u'0');
}

}  // namespace

CommandPanel::CommandPanel(SettingsStore& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
    auto* options = new QGroupBox(u"Extraction Options"_s);
    options->setObjectName(u"Frame2"_s);
    m_removeDuplicates = MakeOption(kRemoveDuplicatesKey, u"Remove duplicate results"_s);
    m_showSourceFilename =
        MakeOption(kShowSourceFilenameKey, u"Show source filename next to extracted text"_s);
    m_matchCase = MakeOption(kMatchCaseKey, u"Match case"_s);
    m_matchCase->setToolTip(
        u"Compare texts with their case: \"ERR\" finds ERR, not Err or err. Applies to the "
        u"texts to find or leave out, the \"Remove Results\" texts, the text-set items and the "
        u"start marker"_s);
    m_wholeWord = MakeOption(kWholeWordKey, u"Whole word"_s);
    m_wholeWord->setToolTip(
        u"Count a match only where no letter, digit or '_' stands right before or after it: "
        u"\"err\" finds \"err 4\", not \"error\" or \"Berry\". Applies to the texts to find "
        u"or leave out, the \"Remove Results\" texts and the text-set items"_s);
    m_regex = MakeOption(kRegexKey, u"Regular expression"_s);
    m_regex->setToolTip(
        u"Read the text to find or leave out, and the \"Remove Results\" texts, as a "
        u"Perl-compatible regular expression, such as 2026-0[1-3]-\\d\\d. A pattern that can "
        u"match nothing at all matches every line"_s);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(m_removeDuplicates);
    optionsLayout->addWidget(m_showSourceFilename);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_matchCase);
    searchRow->addWidget(m_wholeWord);
    searchRow->addWidget(m_regex);
    searchRow->addStretch(1);
    optionsLayout->addLayout(searchRow);
    optionsLayout->addLayout(buildFieldRow());
    // Only the three search options change the boxes' placeholder texts, so only they describe the
    // boxes again.
    for (QCheckBox* search : {m_matchCase, m_wholeWord, m_regex}) {
        connect(search, &QCheckBox::toggled, this, &CommandPanel::describeBoxes);
    }
    // m_csvFields exists here only because buildFieldRow ran above. Each toggle writes "1" or "0",
    // so the setters and restoreOptions write to settings too.
    for (QCheckBox* option : {m_removeDuplicates, m_showSourceFilename, m_matchCase, m_wholeWord,
                              m_regex, m_csvFields}) {
        connect(option, &QCheckBox::toggled, this, [this, option] {
            m_settings.write(option->objectName(), option->isChecked() ? u"1"_s : u"0"_s);
        });
        connect(option, &QCheckBox::stateChanged, this, &CommandPanel::descriptionChanged);
    }

    auto* commandGroup = new QGroupBox(u"Extract"_s);
    m_commands = new QGridLayout(commandGroup);
    m_commands->setColumnStretch(2, 1);
    // The marker and text-set commands take their texts in windows of their own.
    addCommandRow(Command::All, u"PushButton13"_s, 0, false);
    addCommandRow(Command::Containing, u"PushButton2"_s, 1, true);
    addCommandRow(Command::NotContaining, u"PushButton8"_s, 2, true);
    addCommandRow(Command::Numbers, u"PushButton7"_s, 3, true);
    addCommandRow(Command::Between, u"PushButton4"_s, 4, false);
    addCommandRow(Command::TextSet, u"PushButton15"_s, 5, false);
    // Help buttons go in column 0 of the same rows as their commands, so these row numbers must
    // match those given to addCommandRow.
    addHelpButton(Command::Numbers, u"PushButton10"_s, 3);
    addHelpButton(Command::Between, u"PushButton16"_s, 4);
    addHelpButton(Command::TextSet, u"PushButton17"_s, 5);

    m_openJob = MakeButton(this, u"OpenJobButton"_s, u"Open Job…"_s, &CommandPanel::openJobClicked);
    m_openJob->setToolTip(u"Set the file list, texts and options as a saved job holds them"_s);
    m_saveJob = MakeButton(this, u"SaveJobButton"_s, u"Save Job…"_s, &CommandPanel::saveJobClicked);
    m_saveJob->setToolTip(
        u"Keep the file list, a command with its text and the options in a job file, to open "
        u"again or run with tallowin-cli run"_s);
    auto* jobRow = new QHBoxLayout;
    jobRow->addStretch(1);
    jobRow->addWidget(m_openJob);
    jobRow->addWidget(m_saveJob);
    // Row 0 column 2 is free because "Extract All Lines" spans only column 1.
    m_commands->addLayout(jobRow, 0, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(options);
    layout->addWidget(commandGroup);
    layout->addStretch(1);
}

// "CSV fields", "Delimiter:" and "Search in:", the two lists greyed while the option is off.
QLayout* CommandPanel::buildFieldRow() {
    m_csvFields = MakeOption(kCsvFieldsKey, u"CSV fields"_s);
    m_csvFields->setToolTip(
        u"Read CSV files as records of fields: the first record of each file is its header, "
        u"each field gets a column of its own in the results, and a quoted field may span "
        u"lines"_s);
    m_delimiter = new QComboBox;
    m_delimiter->setObjectName(kDelimiterKey);
    for (const DelimiterEntry& entry : kDelimiters) {
        // The caption is what shows and the data is the delimiter itself, so Tab shows as "Tab"
        // while its data is a tab character, and Auto's data is empty.
        m_delimiter->addItem(entry.caption,
                             entry.delimiter.isNull() ? QString() : QString(entry.delimiter));
    }
    m_delimiter->setToolTip(
        u"What separates the fields: Auto finds each file's own (comma, semicolon, tab or |) "
        u"in its first record"_s);
    m_delimiterLabel = new QLabel(u"Delimiter:"_s);
    m_delimiterLabel->setBuddy(m_delimiter);
    m_searchIn = new QComboBox;
    m_searchIn->setObjectName(kSearchInKey);
    // The all-fields item carries empty data, which fieldOptions answers as an empty column.
    m_searchIn->addItem(kAllFieldsCaption, QString());
    // A long name neither widens the panel nor hides the list's choice.
    m_searchIn->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_searchIn->setMinimumContentsLength(12);
    m_searchIn->setToolTip(
        u"The column the texts to find or leave out, the text-set items and the \"Remove "
        u"Results\" texts are looked for in; the names are those of the first file's header"_s);
    m_searchInLabel = new QLabel(u"Search in:"_s);
    m_searchInLabel->setBuddy(m_searchIn);
    // No box exists yet, so describeBoxes changes nothing here, and the call only greys the four
    // controls before the connections below are made.
    fieldsToggled(false);
    connect(m_csvFields, &QCheckBox::toggled, this, &CommandPanel::fieldsToggled);
    connect(m_delimiter, &QComboBox::currentIndexChanged, this, &CommandPanel::delimiterChosen);
    connect(m_searchIn, &QComboBox::currentIndexChanged, this, &CommandPanel::searchInChosen);

    auto* row = new QHBoxLayout;
    row->addWidget(m_csvFields);
    row->addSpacing(8);
    row->addWidget(m_delimiterLabel);
    row->addWidget(m_delimiter);
    row->addSpacing(8);
    row->addWidget(m_searchInLabel);
    // Room for a long name, not the whole width of a wide window.
    m_searchIn->setMaximumWidth(m_searchIn->fontMetrics().averageCharWidth() * 40);
    row->addWidget(m_searchIn, 1);
    row->addStretch(1);
    return row;
}

void CommandPanel::fieldsToggled(bool on) {
    for (QWidget* control : std::initializer_list<QWidget*>{m_delimiterLabel, m_delimiter,
                                                            m_searchInLabel, m_searchIn}) {
        control->setEnabled(on);
    }
    describeBoxes();
    Q_EMIT fieldReadingChanged();
}

void CommandPanel::delimiterChosen() {
    // Fixed entries are stored by caption ("Auto", "Tab", ...), and items added for a job's
    // delimiter by the character itself. chooseDelimiter reads both forms back.
    const QString stored = m_delimiter->currentIndex() < qsizetype(kDelimiters.size())
                               ? m_delimiter->currentText()
                               : m_delimiter->currentData().toString();
    m_settings.write(kDelimiterKey, stored);
    Q_EMIT fieldReadingChanged();
    Q_EMIT descriptionChanged();
}

void CommandPanel::searchInChosen() {
    // While the list is refilled or set from a job, its index changes come from code, so the
    // stored column is left as it is.
    if (!m_refillingColumns) {
        m_settings.write(kSearchInKey, m_searchIn->currentData().toString());
    }
    describeBoxes();
    Q_EMIT descriptionChanged();
}

void CommandPanel::chooseDelimiter(const QString& stored) {
    // A caption match counts only among the fixed entries; then the item data is searched, so a
    // stored ":" finds an item added earlier instead of adding another. Any other one-character
    // delimiter gets an item of its own, and anything else falls back to Auto at index 0.
    int index = m_delimiter->findText(stored);
    if (index >= int(kDelimiters.size())) {
        index = -1;
    }
    if (index < 0) {
        index = m_delimiter->findData(stored);
    }
    if (index < 0 && stored.size() == 1) {
        m_delimiter->addItem(DelimiterCaption(stored.front()), stored);
        index = m_delimiter->count() - 1;
    }
    m_delimiter->setCurrentIndex(qMax(index, 0));
}

FieldOptions CommandPanel::fieldOptions() const {
    if (!m_csvFields->isChecked()) {
        return {};
    }
    const QString delimiter = m_delimiter->currentData().toString();
    // Only the first character of the data is used; Auto's empty data gives a null QChar.
    return {true, delimiter.isEmpty() ? QChar() : delimiter.front(),
            m_searchIn->currentData().toString()};
}

void CommandPanel::setFieldOptions(const FieldOptions& options) {
    m_csvFields->setChecked(options.fields);
    chooseDelimiter(options.delimiter.isNull() ? kDelimiters.front().caption
                                               : QString(options.delimiter));
    // The column is written before it is selected, so a later setColumnNames selects it even when
    // the current header lacks it; until then an unknown column shows all fields.
    m_settings.write(kSearchInKey, options.column);
    const int index = m_searchIn->findData(options.column);
    m_refillingColumns = true;
    m_searchIn->setCurrentIndex(qMax(index, 0));
    m_refillingColumns = false;
}

void CommandPanel::setColumnNames(const QStringList& names) {
    QStringList offered = names;
    // Empty names are dropped, and of repeated names only the first is kept, so every item's data
    // is unique for findData.
    offered.removeAll(QString());
    offered.removeDuplicates();
    // The selection follows the stored column, not the current item; the refill's own index
    // changes write nothing while m_refillingColumns is set.
    const QString kept = m_settings.read(kSearchInKey, {});
    m_refillingColumns = true;
    m_searchIn->clear();
    m_searchIn->addItem(kAllFieldsCaption, QString());
    for (const QString& name : offered) {
        m_searchIn->addItem(ShownColumnName(name), name);
        // The tooltip keeps the full name with its line breaks, which the shown name replaces with
        // arrows.
        m_searchIn->setItemData(m_searchIn->count() - 1, name, Qt::ToolTipRole);
    }
    m_searchIn->setCurrentIndex(qMax(m_searchIn->findData(kept), 0));
    m_refillingColumns = false;
}

// A command's button, and beside it the box of its one text, named as the settings key the
// command table gives it; a command without a box here spans both columns but the first.
void CommandPanel::addCommandRow(Command command, const QString& buttonName, int row,
                                 bool withBox) {
    const CommandEntry& entry = EntryOf(command);
    auto* button = new QPushButton(entry.caption);
    button->setObjectName(buttonName);
    connect(button, &QPushButton::clicked, this,
            [this, command] { Q_EMIT commandClicked(command); });
    m_commandButtons[command] = button;
    // A box-less "Extract All Lines" spans one column, which keeps row 0's column 2 free for the
    // job buttons; the other box-less commands span columns 1 and 2.
    if (!withBox) {
        const bool alone = command == Command::All;
        m_commands->addWidget(button, row, 1, 1, alone ? 1 : 2);
        return;
    }
    m_commands->addWidget(button, row, 1);
    // The box is named by the windowKey of the command's first text, which is both its settings
    // key and the name BoxPurpose reads.
    const QString name = entry.texts.front().windowKey;
    auto* box = new QLineEdit;
    box->setObjectName(name);
    // The placeholder starts from default options and no column; describeBoxes updates it when
    // these change.
    box->setPlaceholderText(BoxPurpose(name, {}, {}));
    box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 20);
    m_commands->addWidget(box, row, 2);
    m_boxes.push_back(box);
    connect(box, &QLineEdit::textChanged, this, [this, box] {
        m_settings.write(box->objectName(), box->text());
        Q_EMIT descriptionChanged();
    });
    // Pressing Enter in a box runs the command as if its button were clicked.
    connect(box, &QLineEdit::returnPressed, button, &QPushButton::click);
}

void CommandPanel::addHelpButton(Command command, const QString& name, int row) {
    auto* button = new QPushButton(u"Help >"_s);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, [this, command] { Q_EMIT helpClicked(command); });
    m_commands->addWidget(button, row, 0);
}

bool CommandPanel::removeDuplicates() const {
    // Any state but unchecked counts here, while showSourceFilename needs the box fully checked.
    return m_removeDuplicates->checkState() != Qt::Unchecked;
}

bool CommandPanel::showSourceFilename() const {
    return m_showSourceFilename->checkState() == Qt::Checked;
}

void CommandPanel::setOptions(bool removeDuplicates, bool showSourceFilename) {
    m_removeDuplicates->setChecked(removeDuplicates);
    m_showSourceFilename->setChecked(showSourceFilename);
}

SearchOptions CommandPanel::searchOptions() const {
    return {m_matchCase->isChecked(), m_wholeWord->isChecked(), m_regex->isChecked()};
}

void CommandPanel::setSearchOptions(const SearchOptions& options) {
    m_matchCase->setChecked(options.matchCase);
    m_wholeWord->setChecked(options.wholeWord);
    m_regex->setChecked(options.regex);
}

void CommandPanel::describeBoxes() {
    const SearchOptions options = searchOptions();
    const QString column = fieldOptions().column;
    for (QLineEdit* box : m_boxes) {
        box->setPlaceholderText(BoxPurpose(box->objectName(), options, column));
    }
}

void CommandPanel::restoreOptions() {
    // "Show source filename" and the search options come back on only for "1", while "Remove
    // duplicates" takes any nonzero number; a value that is not a number reads as 0.
    m_showSourceFilename->setChecked(m_settings.read(kShowSourceFilenameKey, u"0"_s).toInt() == 1);
    m_removeDuplicates->setChecked(m_settings.read(kRemoveDuplicatesKey, u"0"_s).toInt() != 0);
    for (QCheckBox* search : {m_matchCase, m_wholeWord, m_regex}) {
        search->setChecked(m_settings.read(search->objectName(), u"0"_s).toInt() == 1);
    }
    // The delimiter is restored before CSV fields is checked, so the fieldReadingChanged that
    // checking emits already sees the restored delimiter.
    chooseDelimiter(m_settings.read(kDelimiterKey, kDelimiters.front().caption));
    m_csvFields->setChecked(m_settings.read(kCsvFieldsKey, u"0"_s).toInt() == 1);
}

void CommandPanel::restoreTexts() {
    for (QLineEdit* box : m_boxes) {
        box->setText(m_settings.read(box->objectName(), {}));
    }
}

// nullopt means no box has the key, which is not the same as an existing box with empty text.
std::optional<QString> CommandPanel::boxText(const QString& key) const {
    for (const QLineEdit* box : m_boxes) {
        if (box->objectName() == key) {
            return box->text();
        }
    }
    return std::nullopt;
}

// When the text changes, the textChanged connection also writes it to settings and emits
// descriptionChanged.
bool CommandPanel::setBoxText(const QString& key, const QString& text) {
    for (QLineEdit* box : m_boxes) {
        if (box->objectName() == key) {
            box->setText(text);
            return true;
        }
    }
    return false;
}

QWidgetList CommandPanel::tabOrder() const {
    QWidgetList order{m_removeDuplicates, m_showSourceFilename, m_matchCase, m_wholeWord, m_regex,
                      m_csvFields,        m_delimiter,          m_searchIn};
    QWidgetList commands = FocusableInReadingOrder(m_commands);
    // The job buttons share the first row with "Extract All Lines".
    const qsizetype afterAll = commands.indexOf(m_commandButtons.at(Command::All)) + 1;
    commands.insert(afterAll, m_saveJob);
    // Both buttons are inserted at the same index, so inserting Save first and Open second leaves
    // Open before Save.
    commands.insert(afterAll, m_openJob);
    return order + commands;
}

}  // namespace tallowin
