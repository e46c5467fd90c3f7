#include "cli/clioptions.h"

#include <algorithm>
#include <optional>

#include "core/paths.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

struct CommandShape {
    QString name;
    CliCommand command;
    QStringList parameters;  // the names shown when one is missing
};

const std::vector<CommandShape>& Commands() {
    static const std::vector<CommandShape> commands = {
        {u"all"_s, CliCommand::All, {}},
        {u"containing"_s, CliCommand::Containing, {u"TEXT"_s}},
        {u"not-containing"_s, CliCommand::NotContaining, {u"TEXT"_s}},
        {u"numbers"_s, CliCommand::Numbers, {u"LIST"_s}},
        {u"between"_s, CliCommand::Between, {u"X"_s, u"Y"_s}},
        {u"textset"_s, CliCommand::TextSet, {}},
    };
    return commands;
}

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
    ProblemsFile,
    ClipboardFormat,
    Null,
    Quiet,
    Help,
    Version,
};

struct OptionShape {
    QString longName;  // without the dashes
    QChar shortName;   // 0 when there is none
    OptionId id;
    bool takesValue;
};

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
        {u"save-text"_s, {}, OptionId::SaveText, true},
        {u"save-xlsx"_s, {}, OptionId::SaveXlsx, true},
        {u"problems-file"_s, {}, OptionId::ProblemsFile, true},
        {u"clipboard-format"_s, {}, OptionId::ClipboardFormat, false},
        {u"null"_s, u'0', OptionId::Null, false},
        {u"quiet"_s, u'q', OptionId::Quiet, false},
        {u"help"_s, u'h', OptionId::Help, false},
        {u"version"_s, {}, OptionId::Version, false},
    };
    return options;
}

const OptionShape* FindLong(QStringView name) {
    for (const OptionShape& option : Options()) {
        if (option.longName == name) {
            return &option;
        }
    }
    return nullptr;
}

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

class Parser {
public:
    explicit Parser(const QStringList& arguments) : m_arguments(arguments) {}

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
        qsizetype position;
        QString shown;
    };

    void addPositional(const QString& argument) {
        m_positionals.append(argument);
        m_positionalPlaces.append(m_next - 1);
    }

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

    void apply(const OptionShape& option, const QString& value) {
        CliOptions& o = m_options;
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
            case OptionId::SaveText:
                o.saveText = value;
                break;
            case OptionId::SaveXlsx:
                o.saveXlsx = value;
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
            case OptionId::Help:
                succeed(ParsedCommandLine::Action::Help);
                break;
            case OptionId::Version:
                succeed(ParsedCommandLine::Action::Version);
                break;
        }
    }

    void finish() {
        if (m_positionals.isEmpty()) {
            fail(u"missing command"_s);
            return;
        }
        const QString name = m_positionals.takeFirst();
        m_positionalPlaces.removeFirst();
        const CommandShape* shape = nullptr;
        for (const CommandShape& command : Commands()) {
            if (command.name == name) {
                shape = &command;
            }
        }
        if (shape == nullptr) {
            fail(u"unknown command "_s + Quoted(name));
            return;
        }
        const qsizetype needed = shape->parameters.size();
        if (m_positionals.size() < needed) {
            const QStringList missing = shape->parameters.mid(m_positionals.size());
            fail(u"missing "_s + missing.join(u" and "_s) + u" for "_s + Quoted(name));
            return;
        }
        m_options.command = shape->command;
        m_options.commandName = name;
        for (const QString& argument : m_positionals.mid(0, needed)) {
            m_options.commandArguments.append(ShownPath(argument));
        }
        m_options.files = m_positionals.mid(needed);
        for (qsizetype i = needed; i < m_positionals.size(); ++i) {
            if (m_positionals[i] == kStandardInputArgument) {
                m_standardInputUses.push_back({m_positionalPlaces[i], u"FILE '-'"_s});
            }
        }
        if (shape->command != CliCommand::TextSet && !m_options.itemSources.empty()) {
            const bool file = m_options.itemSources.front().fromFile;
            fail(u"option "_s + Quoted(file ? u"--items-file"_s : u"--item"_s) +
                 u" is only for 'textset'"_s);
            return;
        }
        if (m_options.nullTerminated && m_options.clipboardFormat) {
            fail(u"options '-0' and '--clipboard-format' cannot be combined"_s);
            return;
        }
        if (m_standardInputUses.size() > 1) {
            failStandardInputTwice();
            return;
        }
        succeed(ParsedCommandLine::Action::Run);
    }

    // Names the first two uses in the order they stand on the command line.
    void failStandardInputTwice() {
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

    void fail(const QString& error) {
        m_result = ParsedCommandLine{ParsedCommandLine::Action::UsageError, {}, error};
    }

    void succeed(ParsedCommandLine::Action action) {
        m_result = ParsedCommandLine{action, m_options, {}};
    }

    const QStringList& m_arguments;
    qsizetype m_next = 0;
    QStringList m_positionals;
    QList<qsizetype> m_positionalPlaces;  // where each positional stands among the arguments
    std::vector<StandardInputUse> m_standardInputUses;
    CliOptions m_options;
    std::optional<ParsedCommandLine> m_result;
};

}  // namespace

QStringList ArgumentsFromNative(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(PathFromNativeBytes(argv[i]));
    }
    return arguments;
}

ParsedCommandLine ParseCommandLine(const QStringList& arguments) {
    return Parser(arguments).parse();
}

}  // namespace tallowin
