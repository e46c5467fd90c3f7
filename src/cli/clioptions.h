#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tallowin {

enum class CliCommand { All, Containing, NotContaining, Numbers, Between, TextSet };

// One source of text-set items, kept in the order given on the command line.
struct TextSetItemSource {
    bool fromFile = false;  // --items-file F rather than --item TEXT
    QString value;
};

// Everything one run of tallowin-cli was asked to do, checked for usage errors.
struct CliOptions {
    CliCommand command = CliCommand::All;
    QString commandName;           // as typed: "containing"
    QStringList commandArguments;  // TEXT, LIST, or X and Y
    QStringList files;             // the FILE arguments
    QStringList lists;             // each --list
    QStringList folders;           // each --folder
    QString extension = QStringLiteral("csv");
    std::vector<TextSetItemSource> itemSources;
    bool dedupe = false;
    bool source = false;
    bool clipboardFormat = false;
    bool nullTerminated = false;
    bool quiet = false;
    QString saveText;  // empty when not asked for
    QString saveXlsx;
    QString problemsFile;  // where the problem lines of standard error are kept, if anywhere

    // Standard output carries the results unless only files were asked for.
    bool printsResults() const {
        return clipboardFormat || (saveText.isEmpty() && saveXlsx.isEmpty());
    }
};

struct ParsedCommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::UsageError;
    CliOptions options;
    QString error;  // the usage error, without the program name or the --help hint
};

// Parses the arguments that follow the program name.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace tallowin
