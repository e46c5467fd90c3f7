#pragma once

#include <QWidget>
#include <QWidgetList>
#include <map>
#include <optional>

#include "extract/rundescription.h"
#include "platform/platform.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace tallowin {

// "CSV fields", its delimiter (null: each file's own) and the column "Search in" names (empty:
// "All fields").
struct FieldOptions {
    bool fields = false;
    QChar delimiter;
    QString column;

    bool operator==(const FieldOptions&) const = default;
};

inline const QString kCsvFieldsKey = QStringLiteral("CsvFields");
inline const QString kDelimiterKey = QStringLiteral("Delimiter");
inline const QString kSearchInKey = QStringLiteral("SearchIn");
inline const QString kAllFieldsCaption = QStringLiteral("All fields");

// "Extraction Options" and "Extract": the options, the command buttons with the boxes of
// their texts, the help buttons and the job buttons. What is typed or ticked is kept in the
// settings at once, under the box's or option's name; Enter in a box runs its command.
class CommandPanel final : public QWidget {
    Q_OBJECT

public:
    explicit CommandPanel(SettingsStore& settings, QWidget* parent = nullptr);

    // "Remove duplicate results" and "Show source filename next to extracted text".
    bool removeDuplicates() const;
    bool showSourceFilename() const;
    void setOptions(bool removeDuplicates, bool showSourceFilename);
    // "Match case", "Whole word" and "Regular expression".
    SearchOptions searchOptions() const;
    void setSearchOptions(const SearchOptions& options);
    // As the three controls stand: the delimiter and the column only while "CSV fields" is
    // ticked.
    FieldOptions fieldOptions() const;
    // Sets them as if chosen; a column "Search in" does not list now is kept in the settings
    // and chosen once it does (see setColumnNames).
    void setFieldOptions(const FieldOptions& options);
    // Fills "Search in" with "All fields" and the names of a header (each once; an empty name
    // cannot be searched and is left out), choosing the name the settings keep when it is
    // among them, else "All fields" (the settings keeping theirs).
    void setColumnNames(const QStringList& names);
    // The options and the texts as the settings keep them.
    void restoreOptions();
    void restoreTexts();

    // The text of the box the settings key names, when the panel has that box.
    std::optional<QString> boxText(const QString& key) const;
    // Sets it, as if typed; false when the panel has no box of that name.
    bool setBoxText(const QString& key, const QString& text);

    // The focusable controls in reading order, and the place of the command buttons in it.
    QWidgetList tabOrder() const;

Q_SIGNALS:
    // A command's button was clicked (or Enter pressed in its box).
    void commandClicked(Command command);
    // The help button beside a command.
    void helpClicked(Command command);
    void openJobClicked();
    void saveJobClicked();
    // A text or an option changed: what a run going on does changes with it.
    void descriptionChanged();
    // "CSV fields" or the delimiter changed: the names "Search in" offers may be others.
    void fieldReadingChanged();

private:
    void addCommandRow(Command command, const QString& buttonName, int row, bool withBox);
    void addHelpButton(Command command, const QString& name, int row);
    // The boxes say how their text is compared.
    void describeBoxes();
    QLayout* buildFieldRow();
    void fieldsToggled(bool on);
    void delimiterChosen();
    void searchInChosen();
    // Chooses the delimiter the settings name ("Tab", ";", or a character of a job's own).
    void chooseDelimiter(const QString& stored);

    SettingsStore& m_settings;
    QCheckBox* m_removeDuplicates = nullptr;
    QCheckBox* m_showSourceFilename = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_regex = nullptr;
    QCheckBox* m_csvFields = nullptr;
    QLabel* m_delimiterLabel = nullptr;
    QComboBox* m_delimiter = nullptr;
    QLabel* m_searchInLabel = nullptr;
    QComboBox* m_searchIn = nullptr;
    // Set while "Search in" is refilled: its choice then is not the user's.
    bool m_refillingColumns = false;
    QGridLayout* m_commands = nullptr;
    std::map<Command, QPushButton*> m_commandButtons;
    std::vector<QLineEdit*> m_boxes;
    QPushButton* m_openJob = nullptr;
    QPushButton* m_saveJob = nullptr;
};

}  // namespace tallowin
