/*
 * Builds the single table of commands and answers questions about it: lookup by command or by
 * name, the order of their texts on the command line, and which commands honour a search option.
 * Extract dispatches a run to its entry's function, so adding a command means one new entry here.
 * CommandArguments and SetCommandArguments move a run's texts to and from command-line order
 * through the member pointers each entry's texts hold.
 */
#include "extract/commandtable.h"

#include "extract/betweenmarkers.h"
#include "extract/linecommands.h"
#include "extract/linesbynumber.h"
#include "extract/textsets.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// The table and the two shared texts are function-local statics, so they are built on the first
// call and reused afterwards; the entries of later functions point into this one vector.
const std::vector<CommandEntry>& CommandTable() {
    // The two search texts share the run field and job/command-line names, differing only in
    // window key, so 'containing' and 'not-containing' each keep their own box in the window while
    // both write RunDescription::text.
    static const CommandText kSearchText1{&RunDescription::text, u"text"_s, u"TEXT"_s, u"Text1"_s};
    static const CommandText kSearchText2{&RunDescription::text, u"text"_s, u"TEXT"_s, u"Text2"_s};
    static const std::vector<CommandEntry> table = {
        {Command::All,
         u"all"_s,
         {},
         false,
         u"Extract All Lines"_s,
         u"every line of every file"_s,
         &ExtractAllLines,
         {},
         true},
        {Command::Containing,
         u"containing"_s,
         {kSearchText1},
         false,
         u"Extract All Lines Containing This Text:"_s,
         u"lines that contain TEXT, case ignored"_s,
         &ExtractLinesContaining,
         {true, true, true},
         true,
         true},
        {Command::NotContaining,
         u"not-containing"_s,
         {kSearchText2},
         false,
         u"Extract All Lines Not Contain. This Text:"_s,
         u"lines that do not contain TEXT, case ignored"_s,
         &ExtractLinesNotContaining,
         {true, true, true},
         true,
         true},
        {Command::Numbers,
         u"numbers"_s,
         {{&RunDescription::numbers, u"numbers"_s, u"LIST"_s, u"Text5"_s}},
         false,
         u"Extract Lines By Number:"_s,
         u"lines by number, LIST as typed in the window"_s,
         &ExtractLinesByNumber,
         {},
         true},
        {Command::Between,
         u"between"_s,
         {{&RunDescription::startMarker, u"start"_s, u"X"_s, u"StartWith"_s},
          {&RunDescription::endMarker, u"end"_s, u"Y"_s, u"EndWith"_s}},
         false,
         u"Extract Between X and Y (Repeatedly)"_s,
         u"every fragment from X up to the next Y"_s,
         &RunBetweenMarkers,
         {true, false, false}},
        {Command::TextSet,
         u"textset"_s,
         {},
         true,
         u"Extract Lines Containing These Text Sets"_s,
         u"lines containing any item of --item/--items-file"_s,
         &RunTextSets,
         {true, true, false},
         true,
         true},
    };
    return table;
}

// Walks the table in its order, quoting each command whose compares flag for `option` is set: with
// 'containing', 'not-containing' and 'textset' this gives "'containing', 'not-containing' and
// 'textset'".
QString CommandsTaking(bool SearchOptions::*option) {
    QStringList names;
    for (const CommandEntry& entry : CommandTable()) {
        if (entry.compares.*option) {
            names.append(u'\'' + entry.name + u'\'');
        }
    }
    // No command gives an empty string and a single one is returned bare, with no "and".
    if (names.size() < 2) {
        return names.join(QString());
    }
    const QString last = names.takeLast();
    return names.join(u", "_s) + u" and "_s + last;
}

const CommandEntry& EntryOf(Command command) {
    for (const CommandEntry& entry : CommandTable()) {
        if (entry.command == command) {
            return entry;
        }
    }
    // A command not in the table falls back to the first entry, 'all', so callers always get an
    // entry.
    return CommandTable().front();
}

const CommandEntry* EntryNamed(const QString& name) {
    for (const CommandEntry& entry : CommandTable()) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

void Extract(ExtractionContext& context, const QString& location) {
    EntryOf(context.run.current().command).run(context, location);
}

QStringList CommandArguments(const RunDescription& run) {
    QStringList arguments;
    for (const CommandText& text : EntryOf(run.command).texts) {
        arguments.append(run.*text.field);
    }
    return arguments;
}

// Arguments are taken by position; QStringList::value gives an empty string for any missing one,
// so too few arguments clear the later texts instead of failing.
void SetCommandArguments(RunDescription& run, const QStringList& arguments) {
    const std::vector<CommandText>& texts = EntryOf(run.command).texts;
    for (size_t k = 0; k < texts.size(); ++k) {
        run.*texts[k].field = arguments.value(qsizetype(k));
    }
}

QString CaptionWithoutColon(const CommandEntry& entry) {
    QString caption = entry.caption;
    if (caption.endsWith(u':')) {
        caption.chop(1);
    }
    return caption;
}

}  // namespace tallowin
