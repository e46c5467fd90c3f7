#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "extract/rundescription.h"

namespace tallowin {

// One source of text-set items, kept in the order given on the command line.
struct TextSetItemSource {
    bool fromFile = false;  // --items-file F rather than --item TEXT
    QString value;
};

// One list of paths to gather, kept in the order given on the command line.
struct FileListSource {
    bool nulSeparated = false;  // --list0 F rather than --list F
    QString path;               // as given; "-" for standard input
};

// Everything one run of tallowin-cli was asked to do, checked for usage errors.
struct CliOptions {
    Command command = Command::All;
    QString commandName;                // as typed: "containing"
    QStringList commandArguments;       // TEXT, LIST, or X and Y
    QStringList files;                  // the FILE arguments; "-" for standard input
    std::vector<FileListSource> lists;  // each --list and --list0
    QStringList folders;                // each --folder
    QString extension = QStringLiteral("csv");
    std::vector<TextSetItemSource> itemSources;
    bool dedupe = false;
    bool source = false;
    SearchOptions search;  // --match-case, --word, --regex
    // --fields, --delimiter C (null: each file's own), --column NAME
    bool fields = false;
    QChar delimiter;
    QString column;
    bool csv = false;       // --csv: the results on standard output as CSV
    bool csvNoBom = false;  // --csv-no-bom: --save-csv without a byte-order mark
    bool clipboardFormat = false;
    bool nullTerminated = false;
    bool quiet = false;
    QString saveText;  // empty when not asked for
    QString saveXlsx;
    QString saveCsv;
    QString problemsFile;  // where the problem lines of standard error are kept, if anywhere
    // "run JOB": the job file whose inputs, command and options this run takes; the options
    // above then hold only what the command line says of the outputs.
    QString runJob;
    // --write-job JOB: the job file the rest of the command line is written to, running nothing.
    QString writeJob;
    // The run's file output is the job's own (not --save-text or --save-xlsx of the command
    // line), which messages name as such.
    bool outputFromJob = false;

    // Standard output carries the results unless only files were asked for.
    bool printsResults() const {
        return clipboardFormat || csv ||
               (saveText.isEmpty() && saveXlsx.isEmpty() && saveCsv.isEmpty());
    }
};

struct ParsedCommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::UsageError;
    CliOptions options;
    QString error;  // the usage error, without the program name or the --help hint
};

// The arguments that follow the program name, each holding its bytes exactly as the system
// gave them (PathFromNativeBytes), so a path argument names its file whatever its bytes.
QStringList ArgumentsFromNative(int argc, const char* const* argv);

// The inputs of a command line in the order they are gathered: the FILE arguments, each
// --list and --list0, then each --folder with the --ext given. Paths stay as given.
std::vector<RunInput> InputsInGatherOrder(const CliOptions& options);

// The run a command line describes: its command, texts, options and inputs. The text-set items
// of --item and --items-file are gathered when it runs.
RunDescription RunOfCommandLine(const CliOptions& options);

// The FILE, --list or --list0 argument that stands for standard input.
inline const QString kStandardInputArgument = QStringLiteral("-");

// Parses the arguments that follow the program name. Paths (FILE, --list, --list0, --folder,
// --items-file, the save and problems files) and --ext stay as given; the texts (TEXT, LIST,
// X, Y, --item) are read as the content of a file is, bytes that are not UTF-8 as their
// Windows-1252 characters (ShownPath). Standard input may be named once, by one FILE "-",
// "--list -" or "--list0 -": naming it again is a usage error that names both uses.
// "run JOB" takes only the output options (the job holds the rest); --write-job takes none
// of the options a job does not keep, no standard input and one output at most.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace tallowin
