#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/searchoptions.h"
#include "extract/extractionrun.h"
#include "extract/rundescription.h"

namespace tallowin {

// One text a command takes, wherever it is named.
struct CommandText {
    QString RunDescription::*field;  // where a run keeps it
    QString jobField;                // its field in a job file: "text"
    QString argument;                // its argument on the command line: "TEXT"
    QString windowKey;               // the settings key of the window's box that holds it: "Text1"
};

// What a command is and takes, declared once for every place that names it: the command line
// and job files (its name and the names of its texts), the window (the caption of its button
// and the boxes of its texts) and the help.
struct CommandEntry {
    Command command;
    QString name;                    // "not-containing", on the command line and in job files
    std::vector<CommandText> texts;  // in the order of its command-line arguments
    bool takesItems = false;         // a text set's items, a list of their own ("items")
    QString caption;                 // its button: "Extract All Lines Not Contain. This Text:"
    QString summary;                 // what --help says it gives
    // Runs it (see Extract).
    void (*run)(ExtractionContext& context, const QString& location) = nullptr;
    // The search options that change how it compares (match case, whole word, regular
    // expression); the others leave it as it is.
    SearchOptions compares{};
    // With "CSV fields" on, it reads CSV inputs as records, and tests the field of one column
    // when asked ("Search in").
    bool readsRecords = false;
    bool searchesColumn = false;
};

// The commands that take a search option, by name: "'containing' and 'not-containing'".
QString CommandsTaking(bool SearchOptions::*option);

// The field of a job file that holds a text set's items.
inline const QString kItemsJobField = QStringLiteral("items");

// Every command, in the order the window and the help list them.
const std::vector<CommandEntry>& CommandTable();
const CommandEntry& EntryOf(Command command);
// The command by its name ("containing"), if it is one.
const CommandEntry* EntryNamed(const QString& name);

// The texts of a run's command in the order the command line gives them: TEXT, LIST, or X and
// Y; none for all and textset.
QStringList CommandArguments(const RunDescription& run);
// Sets the texts of `run`'s command from its command-line arguments, in that order.
void SetCommandArguments(RunDescription& run, const QStringList& arguments);

// A command's caption without the colon of a button that stands before its text box: how the
// window names it in a list ("Extract All Lines Containing This Text").
QString CaptionWithoutColon(const CommandEntry& entry);

}  // namespace tallowin
