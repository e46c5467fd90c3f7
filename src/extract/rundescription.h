#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/searchoptions.h"

namespace tallowin {

// The six extraction commands.
enum class Command { All, Containing, NotContaining, Numbers, Between, TextSet };

// One entry of a run's inputs, gathered in the order kept. A file is one row of the file list; a
// folder is scanned for files with its extension, and a list file (one path per line, or
// NUL-separated) is read, when the run's inputs are gathered.
struct RunInput {
    enum class Kind { File, Folder, List, List0 };
    Kind kind = Kind::File;
    QString path;
    // A folder's extension ("csv", "*"); for an archive found by a folder scan, the extension
    // of the members read (null: every member).
    QString extension;

    bool operator==(const RunInput&) const = default;
};

// Everything one run of a command is to do: the command, the texts it takes, the options and
// the inputs. A plain value: the front-ends build one (the window from its controls, the
// command line from its arguments or a job file) and hand it to the engine, which reads
// nothing else. Which texts each command takes is in the command table (commandtable.h).
struct RunDescription {
    Command command = Command::All;
    QString text;         // containing, not containing
    QString numbers;      // numbers: the line numbers as typed
    QString startMarker;  // between
    QString endMarker;
    QStringList items;  // textset
    // How texts compare: match case, whole word, regular expression.
    SearchOptions search;
    // CSV inputs read as records of fields: the delimiter forced (null: each file's own, found
    // in its first record), and the column the texts are searched in (empty: all fields).
    bool fields = false;
    QChar delimiter;
    QString column;
    // "Remove duplicate results" and "Show source filename next to extracted text".
    bool removeDuplicates = false;
    bool showSourceFilename = false;
    std::vector<RunInput> inputs;

    bool operator==(const RunDescription&) const = default;
};

}  // namespace tallowin
