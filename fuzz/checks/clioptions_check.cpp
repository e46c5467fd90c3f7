// Input: the arguments after the program name, separated by NUL bytes, in UTF-8.
#include <QStringList>

#include "checksupport.h"
#include "cli/clioptions.h"
#include "extract/commandtable.h"
#include "fuzzchecks.h"

using namespace Qt::StringLiterals;

namespace tallowin::fuzz {

namespace {

// Pairs each command word a run may name with the Command it parses to and the number of words it
// takes as its own arguments before the file names begin.
struct CommandName {
    QString name;
    Command command;
    qsizetype arguments;
};

// Searches the static table in order and returns a pointer into it, so the result stays valid
// after the call; any name not in the table, the empty one included, gives nullptr.
const CommandName* FindCommand(const QString& name) {
    static const CommandName commands[] = {
        {u"all"_s, Command::All, 0},
        {u"containing"_s, Command::Containing, 1},
        {u"not-containing"_s, Command::NotContaining, 1},
        {u"numbers"_s, Command::Numbers, 1},
        {u"between"_s, Command::Between, 2},
        {u"textset"_s, Command::TextSet, 0},
    };
    for (const CommandName& command : commands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

// The arguments that ask for exactly these options, every option in its long form with its
// value as the next argument, and every word after "--".
QStringList CanonicalArguments(const CliOptions& o) {
    QStringList arguments;
    // Puts the option and its value in two separate arguments rather than joining them with '=',
    // so the value is read as whole as the parser gives it.
    auto withValue = [&](const QString& option, const QString& value) {
        arguments << option << value;
    };
    for (const FileListSource& list : o.lists) {
        withValue(list.nulSeparated ? u"--list0"_s : u"--list"_s, list.path);
    }
    for (const QString& folder : o.folders) {
        withValue(u"--folder"_s, folder);
    }
    // Written even when empty; CheckRun has already reported an empty extension before it builds
    // this form.
    withValue(u"--ext"_s, o.extension);
    for (const TextSetItemSource& item : o.itemSources) {
        withValue(item.fromFile ? u"--items-file"_s : u"--item"_s, item.value);
    }
    // Only the flags that are set are written, in this fixed order, so two equal option sets
    // always give the same canonical list.
    const std::pair<bool, QString> flags[] = {
        {o.dedupe, u"--dedupe"_s},
        {o.source, u"--source"_s},
        {o.search.matchCase, u"--match-case"_s},
        {o.search.wholeWord, u"--word"_s},
        {o.search.regex, u"--regex"_s},
        {o.clipboardFormat, u"--clipboard-format"_s},
        {o.nullTerminated, u"--null"_s},
        {o.quiet, u"--quiet"_s},
        {o.fields, u"--fields"_s},
        {o.csv, u"--csv"_s},
        {o.csvNoBom, u"--csv-no-bom"_s},
    };
    for (const auto& [set, option] : flags) {
        if (set) {
            arguments << option;
        }
    }
    // Empty values are left out, so a value option counts as absent when empty; a null delimiter
    // becomes an empty string and is skipped, while any other becomes a one-character argument.
    const std::pair<QString, QString> files[] = {
        {u"--save-text"_s, o.saveText},
        {u"--save-xlsx"_s, o.saveXlsx},
        {u"--problems-file"_s, o.problemsFile},
        {u"--save-csv"_s, o.saveCsv},
        {u"--column"_s, o.column},
        {u"--delimiter"_s, o.delimiter.isNull() ? QString() : QString(o.delimiter)},
    };
    for (const auto& [option, value] : files) {
        if (!value.isEmpty()) {
            withValue(option, value);
        }
    }
    // After "--" come the command word, its own arguments and then the files, e.g. "-- between a b
    // f.txt"; the parser has to tell "a b" from "f.txt" by the count that FindCommand's table
    // gives for "between".
    arguments << u"--"_s << o.commandName << o.commandArguments << o.files;
    return arguments;
}

// Order matters: the same items in another order compare unequal, as the parser keeps them in the
// order they were given.
bool SameItems(const std::vector<TextSetItemSource>& a, const std::vector<TextSetItemSource>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].fromFile != b[i].fromFile || a[i].value != b[i].value) {
            return false;
        }
    }
    return true;
}

// Compares path and NUL-separated flag pair by pair in order, like SameItems.
bool SameLists(const std::vector<FileListSource>& a, const std::vector<FileListSource>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].nulSeparated != b[i].nulSeparated || a[i].path != b[i].path) {
            return false;
        }
    }
    return true;
}

// Compares every field that CanonicalArguments writes, so any value lost or changed on the round
// trip is caught.
bool SameOptions(const CliOptions& a, const CliOptions& b) {
    return a.command == b.command && a.commandName == b.commandName &&
           a.commandArguments == b.commandArguments && a.files == b.files &&
           SameLists(a.lists, b.lists) && a.folders == b.folders && a.extension == b.extension &&
           SameItems(a.itemSources, b.itemSources) && a.dedupe == b.dedupe &&
           a.source == b.source && a.search == b.search && a.clipboardFormat == b.clipboardFormat &&
           a.nullTerminated == b.nullTerminated && a.quiet == b.quiet && a.saveText == b.saveText &&
           a.saveXlsx == b.saveXlsx && a.problemsFile == b.problemsFile && a.fields == b.fields &&
           a.delimiter == b.delimiter && a.column == b.column && a.csv == b.csv &&
           a.csvNoBom == b.csvNoBom && a.saveCsv == b.saveCsv;
}

void CheckRun(const QStringList& arguments, const CliOptions& options) {
    // The name must be in the table, map to the same Command, and bring exactly its count of
    // arguments; "between" with one word, for example, is reported.
    const CommandName* command = FindCommand(options.commandName);
    if (command == nullptr || command->command != options.command ||
        options.commandArguments.size() != command->arguments) {
        Disagree("a run of an unknown command or with the wrong number of its arguments",
                 options.commandName, arguments.join(u' '));
    }
    if (options.command != Command::TextSet && !options.itemSources.empty()) {
        Disagree("text set items for another command", arguments.join(u' '), {});
    }
    if (options.nullTerminated && options.clipboardFormat) {
        Disagree("two ways of ending results at once", arguments.join(u' '), {});
    }
    if (options.csv && (options.nullTerminated || options.clipboardFormat)) {
        Disagree("CSV printed in another layout at once", arguments.join(u' '), {});
    }
    // A delimiter or column only means something with CSV fields, so the parser should never keep
    // one without them.
    if (!options.fields && (!options.delimiter.isNull() || !options.column.isEmpty())) {
        Disagree("a delimiter or a column without CSV fields", arguments.join(u' '), {});
    }
    if (options.fields && !EntryOf(options.command).readsRecords) {
        Disagree("CSV fields for a command that reads no records", arguments.join(u' '), {});
    }
    // Folders and list paths together, to check that none was kept empty.
    QStringList named = options.folders;
    // Standard input can be named among the files and as a list path; counting both, a second use
    // anywhere is reported.
    qsizetype standardInputUses = options.files.count(kStandardInputArgument);
    for (const FileListSource& list : options.lists) {
        named.append(list.path);
        standardInputUses += list.path == kStandardInputArgument ? 1 : 0;
    }
    if (standardInputUses > 1) {
        Disagree("a run that reads standard input twice", arguments.join(u' '), {});
    }
    if (named.contains(QString()) || options.extension.isEmpty()) {
        Disagree("an option that needs a value kept an empty one", arguments.join(u' '), {});
    }
    for (const TextSetItemSource& item : options.itemSources) {
        if (item.fromFile && item.value.isEmpty()) {
            Disagree("an empty items file kept", arguments.join(u' '), {});
        }
    }
    // The round trip: the canonical form must parse to a run again, with options equal field by
    // field.
    const QStringList canonical = CanonicalArguments(options);
    const ParsedCommandLine again = ParseCommandLine(canonical);
    if (again.action != ParsedCommandLine::Action::Run || !SameOptions(again.options, options)) {
        Disagree("the options do not parse back from their canonical form", canonical.join(u' '),
                 arguments.join(u' '));
    }
}

// The long form must match a whole argument; the short form matches any argument with a single
// leading dash that holds the letter anywhere, so a bundled "-qh" counts but "--hq" does not. A
// null short form tests the long form alone.
bool AsksFor(const QStringList& arguments, const QString& longForm, QChar shortForm) {
    for (const QString& argument : arguments) {
        if (argument == longForm || (!shortForm.isNull() && !argument.startsWith(u"--"_s) &&
                                     argument.startsWith(u'-') && argument.contains(shortForm))) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Each NUL-separated piece is one argument, empty pieces kept: "a\0\0b" gives "a", "", "b".
void CheckCliOptions(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList arguments;
    // Without this test, empty input would split into one empty argument instead of none.
    if (!bytes.isEmpty()) {
        for (const QByteArray& argument : bytes.toByteArray().split('\0')) {
            arguments.append(QString::fromUtf8(argument));
        }
    }
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    const bool usageError = parsed.action == ParsedCommandLine::Action::UsageError;
    // A usage error must carry a message and any other action must carry none; equal values here
    // mean one side broke that rule.
    if (usageError == parsed.error.isEmpty()) {
        Disagree("a usage error without a message, or a message without one", parsed.error,
                 arguments.join(u' '));
    }
    switch (parsed.action) {
        case ParsedCommandLine::Action::Run:
            CheckRun(arguments, parsed.options);
            break;
        case ParsedCommandLine::Action::Help:
            // Help is only a valid answer if some argument could have asked for it, in its long or
            // short form.
            if (!AsksFor(arguments, u"--help"_s, u'h')) {
                Disagree("help shown though not asked for", arguments.join(u' '), {});
            }
            break;
        case ParsedCommandLine::Action::Version:
            if (!AsksFor(arguments, u"--version"_s, QChar())) {
                Disagree("the version shown though not asked for", arguments.join(u' '), {});
            }
            break;
        // Nothing further to check: the message test above already covers usage errors.
        case ParsedCommandLine::Action::UsageError:
            break;
    }
}

}  // namespace tallowin::fuzz
