/*
 * Turns the arguments that follow the program name into checked CliOptions or a usage error, and
 * turns those options into a RunDescription. A Parser walks the arguments once, sorting each into
 * a long option, a cluster of short flags or a positional. It applies each option as it goes and
 * records the order options were given in and where standard input is named. The first error,
 * --help or --version ends the walk. Otherwise finish takes the command from the first positional
 * and runs its checks in a fixed order, so only the first refusal is reported.
 */
#include "cli/clioptions.h"

#include <algorithm>
#include <optional>

#include "core/paths.h"
#include "core/regexsearch.h"
#include "extract/commandtable.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// The parameters of a command, by the names shown when one is missing.
QStringList Parameters(Command command) {
    // One name per entry of the command's texts, in table order; the count tells finish how many
    // positionals after the command name are texts rather than FILE arguments.
    QStringList parameters;
    for (const CommandText& text : EntryOf(command).texts) {
        parameters.append(text.argument);
    }
    return parameters;
}

// Compared before the command table is searched, so "run" is always handled by finishRun.
const QString kRunCommand = u"run"_s;

// One id per entry of Options(); the switch in apply turns each into a field of CliOptions or an
// action.
enum class OptionId {
    List,
    List0,
    Folder,
    Ext,
    Item,
    ItemsFile,
    Dedupe,
    Source,
    SaveText,
    SaveXlsx,
    SaveCsv,
    Csv,
    CsvNoBom,
    Fields,
    Delimiter,
    Column,
    ProblemsFile,
    ClipboardFormat,
    Null,
    Quiet,
    MatchCase,
    Word,
    Regex,
    WriteJob,
    Help,
    Version,
};

// takesValue decides whether parseLong reads "=VALUE" or the next argument; a short name is only
// looked up in a cluster of flags.
struct OptionShape {
    QString longName;  // without the dashes
    QChar shortName;   // 0 when there is none
    OptionId id;
    bool takesValue;
};

// Built once, on the first call, and searched linearly. Every entry with a short name takes no
// value, so a cluster like "-qs" never has to read an argument.
const std::vector<OptionShape>& Options() {
    static const std::vector<OptionShape> options = {
        {u"list"_s, {}, OptionId::List, true},
        {u"list0"_s, {}, OptionId::List0, true},
        {u"folder"_s, {}, OptionId::Folder, true},
        {u"ext"_s, {}, OptionId::Ext, true},
        {u"item"_s, {}, OptionId::Item, true},
        {u"items-file"_s, {}, OptionId::ItemsFile, true},
        {u"dedupe"_s, {}, OptionId::Dedupe, false},
        {u"source"_s, {}, OptionId::Source, false},
        {u"match-case"_s, u's', OptionId::MatchCase, false},
        {u"word"_s, u'w', OptionId::Word, false},
        {u"regex"_s, u'P', OptionId::Regex, false},
        {u"save-text"_s, {}, OptionId::SaveText, true},
        {u"save-xlsx"_s, {}, OptionId::SaveXlsx, true},
        {u"save-csv"_s, {}, OptionId::SaveCsv, true},
        {u"csv"_s, {}, OptionId::Csv, false},
        {u"csv-no-bom"_s, {}, OptionId::CsvNoBom, false},
        {u"fields"_s, {}, OptionId::Fields, false},
        {u"delimiter"_s, {}, OptionId::Delimiter, true},
        {u"column"_s, {}, OptionId::Column, true},
        {u"problems-file"_s, {}, OptionId::ProblemsFile, true},
        {u"clipboard-format"_s, {}, OptionId::ClipboardFormat, false},
        {u"null"_s, u'0', OptionId::Null, false},
        {u"quiet"_s, u'q', OptionId::Quiet, false},
        {u"write-job"_s, {}, OptionId::WriteJob, true},
        {u"help"_s, u'h', OptionId::Help, false},
        {u"version"_s, {}, OptionId::Version, false},
    };
    return options;
}

// An exact, case-sensitive match with no abbreviation, so "--lis" is an unknown option rather than
// "--list".
const OptionShape* FindLong(QStringView name) {
    for (const OptionShape& option : Options()) {
        if (option.longName == name) {
            return &option;
        }
    }
    return nullptr;
}

// Entries without a short name hold a null QChar and are skipped, so a NUL character in a cluster
// matches nothing.
const OptionShape* FindShort(QChar name) {
    for (const OptionShape& option : Options()) {
        if (!option.shortName.isNull() && option.shortName == name) {
            return &option;
        }
    }
    return nullptr;
}

QString Quoted(const QString& text) {
    return u'\'' + text + u'\'';
}

// Keeps only a reference to the arguments, so the list must outlive the parser; ParseCommandLine
// keeps it for exactly one call.
class Parser {
public:
    explicit Parser(const QStringList& arguments) : m_arguments(arguments) {}

    // The loop ends as soon as a result exists, so "--help --bogus" gives Help while "--bogus
    // --help" gives an unknown-option error. After "--", every argument is positional, even one
    // that starts with a dash. A lone "-" fails the size check and becomes a positional, which is
    // how FILE "-" arrives. Each path through finish sets a result, so the dereference at the end
    // always has a value.
    ParsedCommandLine parse() {
        while (m_next < m_arguments.size() && !m_result) {
            const QString argument = m_arguments[m_next++];
            if (argument == u"--"_s) {
                while (m_next < m_arguments.size()) {
                    addPositional(m_arguments[m_next++]);
                }
            } else if (argument.startsWith(u"--"_s)) {
                parseLong(argument);
            } else if (argument.startsWith(u'-') && argument.size() > 1) {
                parseShortCluster(argument);
            } else {
                addPositional(argument);
            }
        }
        if (!m_result) {
            finish();
        }
        return *m_result;
    }

private:
    // Where each use of standard input stands on the command line, and how it is named.
    struct StandardInputUse {
        // The index of the argument among all arguments, used only to sort uses into command-line
        // order.
        qsizetype position;
        QString shown;
    };

    // m_next has already moved past the argument, so m_next - 1 is its index, also inside the loop
    // after "--".
    void addPositional(const QString& argument) {
        m_positionals.append(argument);
        m_positionalPlaces.append(m_next - 1);
    }

    // For "--ext=txt", equals is 5 and mid(2, 3) gives "ext", with value "txt"; without '=',
    // mid(2, -1) takes the rest. A value-taking option with no '=' consumes the next argument
    // whatever it is, so "--list --quiet" reads "--quiet" as the list's path.
    void parseLong(const QString& argument) {
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
        const OptionShape* option = FindLong(name);
        const QString shown = u"--"_s + name;
        if (option == nullptr) {
            fail(u"unknown option "_s + Quoted(shown));
            return;
        }
        if (!option->takesValue) {
            if (equals >= 0) {
                fail(u"option "_s + Quoted(shown) + u" takes no argument"_s);
                return;
            }
            apply(*option, {});
            return;
        }
        if (equals >= 0) {
            apply(*option, argument.mid(equals + 1));
        } else if (m_next < m_arguments.size()) {
            apply(*option, m_arguments[m_next++]);
        } else {
            fail(u"option "_s + Quoted(shown) + u" needs an argument"_s);
        }
    }

    // Each letter is one flag, applied left to right; the walk stops at the first unknown letter.
    void parseShortCluster(const QString& argument) {
        for (qsizetype i = 1; i < argument.size() && !m_result; ++i) {
            const OptionShape* option = FindShort(argument[i]);
            if (option == nullptr) {
                fail(u"unknown option "_s + Quoted(u"-"_s + argument[i]));
                return;
            }
            apply(*option, {});
        }
    }

    // The option is recorded in m_given before its value is checked, which keeps firstGiven's
    // order complete. An empty value such as "--list=" is refused, except for --item. Repeated
    // --list, --list0, --folder, --item and --items-file accumulate, while the other value options
    // keep the last value given. --help and --version succeed at once with the options gathered so
    // far.
    void apply(const OptionShape& option, const QString& value) {
        CliOptions& o = m_options;
        m_given.push_back(&option);
        if (option.takesValue && value.isEmpty() && option.id != OptionId::Item) {
            fail(u"option "_s + Quoted(u"--"_s + option.longName) +
                 u" needs a non-empty argument"_s);
            return;
        }
        switch (option.id) {
            case OptionId::List:
            case OptionId::List0: {
                const bool nulSeparated = option.id == OptionId::List0;
                o.lists.push_back({nulSeparated, value});
                // Recorded with its place so that finish can name both uses if standard input is
                // read twice.
                if (value == kStandardInputArgument) {
                    m_standardInputUses.push_back(
                        {m_next - 1, Quoted(u"--"_s + option.longName + u" -"_s)});
                }
                break;
            }
            case OptionId::Folder:
                o.folders.append(value);
                break;
            case OptionId::Ext:
                o.extension = value;
                break;
            case OptionId::Item:
                // A text, so it is read through ShownPath; --items-file names a path and stays as
                // given.
                o.itemSources.push_back({false, ShownPath(value)});
                break;
            case OptionId::ItemsFile:
                o.itemSources.push_back({true, value});
                break;
            case OptionId::Dedupe:
                o.dedupe = true;
                break;
            case OptionId::Source:
                o.source = true;
                break;
            case OptionId::MatchCase:
                o.search.matchCase = true;
                break;
            case OptionId::Word:
                o.search.wholeWord = true;
                break;
            case OptionId::Regex:
                o.search.regex = true;
                break;
            case OptionId::SaveText:
                o.saveText = value;
                break;
            case OptionId::SaveXlsx:
                o.saveXlsx = value;
                break;
            case OptionId::SaveCsv:
                o.saveCsv = value;
                break;
            case OptionId::Csv:
                o.csv = true;
                break;
            case OptionId::CsvNoBom:
                o.csvNoBom = true;
                break;
            case OptionId::Fields:
                o.fields = true;
                break;
            case OptionId::Delimiter:
                setDelimiter(value);
                break;
            case OptionId::Column:
                o.column = ShownPath(value);
                break;
            case OptionId::ProblemsFile:
                o.problemsFile = value;
                break;
            case OptionId::ClipboardFormat:
                o.clipboardFormat = true;
                break;
            case OptionId::Null:
                o.nullTerminated = true;
                break;
            case OptionId::Quiet:
                o.quiet = true;
                break;
            case OptionId::WriteJob:
                o.writeJob = value;
                break;
            case OptionId::Help:
                succeed(ParsedCommandLine::Action::Help);
                break;
            case OptionId::Version:
                succeed(ParsedCommandLine::Action::Version);
                break;
        }
    }

    // Example: for a command with one parameter, "NAME foo a.csv b.csv" gives texts [foo] and
    // files [a.csv, b.csv]. The checks that follow run in a fixed order: item options, search
    // options, the regular expression, field options, output layouts, standard input and the job
    // to write. The first to fail is the one reported.
    void finish() {
        if (m_positionals.isEmpty()) {
            fail(u"missing command"_s);
            return;
        }
        const QString name = m_positionals.takeFirst();
        // Keeps m_positionalPlaces aligned with m_positionals, so index i names the same argument
        // in both.
        m_positionalPlaces.removeFirst();
        if (name == kRunCommand) {
            finishRun();
            return;
        }
        const CommandEntry* command = EntryNamed(name);
        if (command == nullptr) {
            fail(u"unknown command "_s + Quoted(name));
            return;
        }
        const QStringList parameters = Parameters(command->command);
        const qsizetype needed = parameters.size();
        // With parameters [X, Y] and one positional, missing is [Y]: "missing Y for 'NAME'". With
        // none, it is "missing X and Y for 'NAME'".
        if (m_positionals.size() < needed) {
            const QStringList missing = parameters.mid(m_positionals.size());
            fail(u"missing "_s + missing.join(u" and "_s) + u" for "_s + Quoted(name));
            return;
        }
        m_options.command = command->command;
        m_options.commandName = name;
        for (const QString& argument : m_positionals.mid(0, needed)) {
            m_options.commandArguments.append(ShownPath(argument));
        }
        m_options.files = m_positionals.mid(needed);
        // Only the FILE arguments after the texts count as standard input; a text "-" is just a
        // text.
        for (qsizetype i = needed; i < m_positionals.size(); ++i) {
            if (m_positionals[i] == kStandardInputArgument) {
                m_standardInputUses.push_back({m_positionalPlaces[i], u"FILE '-'"_s});
            }
        }
        if (!command->takesItems && !m_options.itemSources.empty()) {
            const bool file = m_options.itemSources.front().fromFile;
            fail(u"option "_s + Quoted(file ? u"--items-file"_s : u"--item"_s) +
                 u" is only for 'textset'"_s);
            return;
        }
        if (refusesSearchOptionsOf(*command) || refusesUnusablePattern(*command) ||
            refusesFieldOptionsOf(*command)) {
            return;
        }
        if (refusesNulWithClipboardLayout() || refusesCsvOptionsApart()) {
            return;
        }
        // These uses come from --list -, --list0 - and any FILE "-" together.
        if (m_standardInputUses.size() > 1) {
            failStandardInputTwice();
            return;
        }
        // Runs last, so a job is only refused after every other usage check has passed.
        if (!m_options.writeJob.isEmpty() && !checkJobToWrite()) {
            return;
        }
        succeed(ParsedCommandLine::Action::Run);
    }

    // A search option given to a command that does not compare that way.
    bool refusesSearchOptionsOf(const CommandEntry& command) {
        // Reads the same member, through the pointer-to-member, from both the given search options
        // and the command's compares. Example: --word given to a command whose compares.wholeWord
        // is false is refused. firstGiven cannot come back empty here, because only apply sets
        // these flags, and apply records the option first.
        for (const auto& [id, option] : {std::pair{OptionId::MatchCase, &SearchOptions::matchCase},
                                         std::pair{OptionId::Word, &SearchOptions::wholeWord},
                                         std::pair{OptionId::Regex, &SearchOptions::regex}}) {
            if (m_options.search.*option && !(command.compares.*option)) {
                fail(u"option "_s + Quoted(*firstGiven({id}, true)) + u" is only for "_s +
                     CommandsTaking(option));
                return true;
            }
        }
        return false;
    }

    // --delimiter takes one character, or "tab"; a quote or a line end cannot separate fields.
    void setDelimiter(const QString& value) {
        // Example: ";" gives ';' and "tab" gives a tab, while "ab", "\"" or a line end is a usage
        // error. Because this runs inside apply, the failure ends the walk.
        const QString given = ShownPath(value);
        if (given == u"tab"_s) {
            m_options.delimiter = u'\t';
        } else if (given.size() == 1 && given != u"\""_s && given != u"\n"_s && given != u"\r"_s) {
            m_options.delimiter = given.front();
        } else {
            fail(u"option '--delimiter' takes one character such as ';' or '|', or 'tab', not "_s +
                 Quoted(given));
        }
    }

    // --delimiter and --column go with --fields, --column with a command that searches, and
    // --fields with a command that reads records.
    bool refusesFieldOptionsOf(const CommandEntry& command) {
        // Without --fields, the first of --delimiter or --column given is named in the refusal.
        if (!m_options.fields) {
            if (const std::optional<QString> option =
                    firstGiven({OptionId::Delimiter, OptionId::Column}, true)) {
                fail(u"option "_s + Quoted(*option) + u" needs '--fields'"_s);
                return true;
            }
            return false;
        }
        if (!command.readsRecords) {
            fail(u"option '--fields' is not for "_s + Quoted(command.name) +
                 u": its fragments are no records"_s);
            return true;
        }
        if (!m_options.column.isEmpty() && !command.searchesColumn) {
            fail(u"option '--column' is not for "_s + Quoted(command.name) +
                 u": it searches no text"_s);
            return true;
        }
        return false;
    }

    // Standard output holds one layout, and --csv-no-bom is said of a CSV file.
    bool refusesCsvOptionsApart() {
        // When --csv comes with both layouts, the clipboard message is the one shown. --csv-no-bom
        // passes with runJob set, because the job may hold a CSV output; finishRun sets runJob
        // before calling this.
        if (m_options.csv && (m_options.clipboardFormat || m_options.nullTerminated)) {
            fail(m_options.clipboardFormat
                     ? u"options '--csv' and '--clipboard-format' cannot be combined"_s
                     : u"options '--csv' and '-0' cannot be combined"_s);
            return true;
        }
        if (m_options.csvNoBom && m_options.saveCsv.isEmpty() && m_options.runJob.isEmpty()) {
            fail(u"option '--csv-no-bom' needs '--save-csv'"_s);
            return true;
        }
        return false;
    }

    // A regular expression that does not compile, said with why and where.
    bool refusesUnusablePattern(const CommandEntry& command) {
        // Compiles the first command argument with the case and word settings; value(0) yields an
        // empty pattern when there are no arguments. It runs after finish has filled
        // commandArguments.
        if (!m_options.search.regex) {
            return false;
        }
        const RegexSearch regex(
            m_options.commandArguments.value(0),
            RegexOptions{m_options.search.matchCase, m_options.search.wholeWord});
        if (regex.isValid()) {
            return false;
        }
        fail(command.name + u": --regex: "_s + regex.errorText());
        return true;
    }

    // Results ended by NUL have no place in the clipboard's layout, whose lines end in CR LF.
    bool refusesNulWithClipboardLayout() {
        if (m_options.nullTerminated && m_options.clipboardFormat) {
            fail(u"options '-0' and '--clipboard-format' cannot be combined"_s);
            return true;
        }
        return false;
    }

    // The name of the first option given that is (`among`) or is not one of `ids`.
    std::optional<QString> firstGiven(std::initializer_list<OptionId> ids, bool among) const {
        // With among true, this finds the first option given that is in ids; with false, the first
        // that is not. Its long name is always returned, so "-0" is reported as '--null'. An
        // option given twice is found at its first use.
        for (const OptionShape* option : m_given) {
            if ((std::find(ids.begin(), ids.end(), option->id) != ids.end()) == among) {
                return u"--"_s + option->longName;
            }
        }
        return std::nullopt;
    }

    // "run JOB": the job holds the inputs, the command, its texts and the options; the command
    // line may only say where and how the results go.
    void finishRun() {
        // Exactly one positional must follow "run". Any option outside the output list (such as
        // --folder, --list or --write-job) is refused, so no input and no standard input can come
        // from the command line here.
        if (m_positionals.isEmpty()) {
            fail(u"missing JOB for 'run'"_s);
            return;
        }
        if (m_positionals.size() > 1) {
            fail(u"'run' takes one JOB, but "_s + Quoted(m_positionals[1]) + u" follows it"_s);
            return;
        }
        if (const std::optional<QString> option =
                firstGiven({OptionId::SaveText, OptionId::SaveXlsx, OptionId::SaveCsv,
                            OptionId::Csv, OptionId::CsvNoBom, OptionId::ProblemsFile,
                            OptionId::ClipboardFormat, OptionId::Null, OptionId::Quiet},
                           false)) {
            fail(u"option "_s + Quoted(*option) +
                 u" cannot be given with 'run': the job holds its inputs, texts and options"_s);
            return;
        }
        m_options.runJob = m_positionals.front();
        if (refusesNulWithClipboardLayout() || refusesCsvOptionsApart()) {
            return;
        }
        m_options.commandName = kRunCommand;
        succeed(ParsedCommandLine::Action::Run);
    }

    // A job keeps its inputs, texts, options and one output; what it cannot keep is refused
    // rather than left out unseen.
    bool checkJobToWrite() {
        // Example: "--save-text a --save-csv b" counts 1 + 0 + 1 = 2 and is refused.
        if (const std::optional<QString> option =
                firstGiven({OptionId::ProblemsFile, OptionId::ClipboardFormat, OptionId::Null,
                            OptionId::Csv, OptionId::CsvNoBom},
                           true)) {
            fail(u"option "_s + Quoted(*option) +
                 u" is not kept in a job; give it to 'run' instead"_s);
            return false;
        }
        if (!m_standardInputUses.empty()) {
            fail(u"standard input cannot be kept in a job, but "_s +
                 m_standardInputUses.front().shown + u" reads it"_s);
            return false;
        }
        if (int(!m_options.saveText.isEmpty()) + int(!m_options.saveXlsx.isEmpty()) +
                int(!m_options.saveCsv.isEmpty()) >
            1) {
            fail(
                u"a job keeps one output: give one of '--save-text', '--save-xlsx' and "
                u"'--save-csv'"_s);
            return false;
        }
        return true;
    }

    // Names the first two uses in the order they stand on the command line.
    void failStandardInputTwice() {
        // The sort is needed because FILE uses are added in finish, after every list use recorded
        // during the walk. For "- --list -", the list use (position 2) is stored before the FILE
        // (position 0). Sorting gives "FILE '-' and '--list -' both read it", while two FILE "-"
        // uses give "FILE '-' is given twice".
        std::sort(m_standardInputUses.begin(), m_standardInputUses.end(),
                  [](const StandardInputUse& a, const StandardInputUse& b) {
                      return a.position < b.position;
                  });
        const QString& first = m_standardInputUses[0].shown;
        const QString& second = m_standardInputUses[1].shown;
        fail(u"standard input can be read only once, but "_s +
             (first == second ? first + u" is given twice"_s
                              : first + u" and "_s + second + u" both read it"_s));
    }

    // Replaces any result; each caller returns right after, and the walk stops.
    void fail(const QString& error) {
        m_result = ParsedCommandLine{ParsedCommandLine::Action::UsageError, {}, error};
    }

    // Copies the options as they stand, so Help and Version carry only what came before them.
    void succeed(ParsedCommandLine::Action action) {
        m_result = ParsedCommandLine{action, m_options, {}};
    }

    const QStringList& m_arguments;
    qsizetype m_next = 0;
    QStringList m_positionals;
    QList<qsizetype> m_positionalPlaces;  // where each positional stands among the arguments
    std::vector<StandardInputUse> m_standardInputUses;
    std::vector<const OptionShape*> m_given;  // every option applied, in order
    CliOptions m_options;
    std::optional<ParsedCommandLine> m_result;
};

}  // namespace

// Starts at 1 to skip the program name.
QStringList ArgumentsFromNative(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(PathFromNativeBytes(argv[i]));
    }
    return arguments;
}

// The single extension goes to every folder, since --ext keeps only its last value.
std::vector<RunInput> InputsInGatherOrder(const CliOptions& options) {
    std::vector<RunInput> inputs;
    for (const QString& file : options.files) {
        inputs.push_back({RunInput::Kind::File, file, {}});
    }
    for (const FileListSource& list : options.lists) {
        inputs.push_back(
            {list.nulSeparated ? RunInput::Kind::List0 : RunInput::Kind::List, list.path, {}});
    }
    for (const QString& folder : options.folders) {
        inputs.push_back({RunInput::Kind::Folder, folder, options.extension});
    }
    return inputs;
}

// The texts are set through SetCommandArguments rather than assigned; the item sources are not
// copied here.
RunDescription RunOfCommandLine(const CliOptions& options) {
    RunDescription run;
    run.command = options.command;
    SetCommandArguments(run, options.commandArguments);
    run.removeDuplicates = options.dedupe;
    run.showSourceFilename = options.source;
    run.search = options.search;
    run.fields = options.fields;
    run.delimiter = options.delimiter;
    run.column = options.column;
    run.inputs = InputsInGatherOrder(options);
    return run;
}

// The parser lives only for this call, so its reference to arguments stays valid.
ParsedCommandLine ParseCommandLine(const QStringList& arguments) {
    return Parser(arguments).parse();
}

}  // namespace tallowin
