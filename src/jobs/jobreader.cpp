// Reading a job file: every field checked as a version 1 job has it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include "core/fileopen.h"
#include "core/paths.h"
#include "core/regexsearch.h"
#include "extract/commandtable.h"
#include "jobs/jobfields.h"
#include "jobs/jobfile.h"
#include "jobs/jsonkeys.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

using namespace jobfields;

// The fields of the texts a command takes, in the order of its command-line arguments; a text
// set's one field is the list of its items.
QStringList TextFields(Command command) {
    // Fields come in the order of the entry's texts, with the items list last when the command
    // takes a text set: a command with two texts and a text set gives three fields.
    const CommandEntry& entry = EntryOf(command);
    QStringList fields;
    for (const CommandText& text : entry.texts) {
        fields.append(text.jobField);
    }
    if (entry.takesItems) {
        fields.append(kItems);
    }
    return fields;
}

// Wraps a name in single quotes for the messages, as in field 'command'; a quote inside the text
// is not escaped.
QString Quoted(const QString& text) {
    return u'\'' + text + u'\'';
}

// Names a JSON type in the words the messages put after "found"; Undefined, the value of an absent
// key, reads as "nothing".
QString TypeName(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Null:
            return u"null"_s;
        case QJsonValue::Bool:
            return u"true or false"_s;
        case QJsonValue::Double:
            return u"a number"_s;
        case QJsonValue::String:
            return u"text"_s;
        case QJsonValue::Array:
            return u"a list"_s;
        case QJsonValue::Object:
            return u"an object"_s;
        case QJsonValue::Undefined:
            break;
    }
    return u"nothing"_s;
}

// Line and column (from 1, the column in bytes) of a byte offset.
QString PlaceOf(const QByteArray& bytes, qsizetype offset) {
    offset = qBound(qsizetype(0), offset, bytes.size());
    const QByteArrayView before(bytes.constData(), offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return u"line "_s + QString::number(line) + u", column "_s +
           QString::number(offset - lineStart + 1);
}

// Walks a parsed job, failing at the first field that is not as a version 1 job has it.
class JobReader final {
public:
    // `jobFolder` is the base for relative paths; `shownName` begins every message.
    JobReader(const QString& jobFolder, const QString& shownName)
        : m_jobFolder(jobFolder), m_shownName(shownName) {}

    // The order of steps matters. The command is read before the known fields, since its text
    // fields depend on it. Texts are read before checkSearchOptions, which compiles job.text.
    // Other commands' texts are refused before unknown fields, so such a field gets the more
    // telling message.
    Job read(const QByteArray& bytes) {
        // A UTF-8 mark, as some editors write one, is no part of the JSON.
        const qsizetype skipped = bytes.startsWith(kUtf8Mark) ? kUtf8Mark.size() : 0;
        // The JSON parser drops a U+FEFF that begins a text; its escape reads as itself.
        QByteArray json = bytes.sliced(skipped);
        // Every mark left in the text becomes its escape, so a mark inside a string survives
        // parsing.
        json.replace(kUtf8Mark, kMarkEscape);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError) {
            // error.offset counts bytes of the escaped text, where each escape is longer than the
            // mark it replaced. Subtracting that extra length once per escape before the error,
            // and adding back the skipped leading mark, gives the offset in the file's own bytes.
            const qsizetype escapesBefore =
                json.first(qBound(qsizetype(0), qsizetype(error.offset), json.size()))
                    .count(kMarkEscape);
            const qsizetype offset =
                skipped + error.offset - escapesBefore * (kMarkEscape.size() - kUtf8Mark.size());
            throw JobFileError(m_shownName + u": not valid JSON at "_s + PlaceOf(bytes, offset) +
                               u": "_s + error.errorString());
        }
        // Anything but an object is refused; the message calls a list a list and everything else
        // nothing.
        if (!document.isObject()) {
            throw JobFileError(m_shownName + u": not a job: the file holds "_s +
                               (document.isArray() ? u"a list"_s : u"nothing"_s) +
                               u" instead of an object"_s);
        }
        // The parser keeps the last of a key given twice; a job states each field once, so
        // that no value is dropped without a word.
        if (const std::optional<RepeatedJsonKey> repeated = FirstRepeatedKey(json)) {
            // The repeated key is named by its place, such as inputs[0].file, and the search runs
            // on the escaped text the parser saw.
            fail(repeated->field, u"given twice"_s);
        }
        const QJsonObject top = document.object();
        readVersion(top);
        Job job;
        job.command = readCommand(top);
        QStringList known{kVersion, kCommand, kRemoveDuplicates, kShowSourceFilename,
                          kInputs,  kOutput,  kMatchCase,        kWholeWord,
                          kRegex,   kFields,  kDelimiter,        kColumn};
        // The fixed fields any job may hold, plus the texts of this command only.
        known += TextFields(job.command);
        refuseOtherCommandsTexts(top, job.command);
        refuseUnknown(top, known, {});
        readTexts(top, job);
        // An absent flag reads as false.
        job.removeDuplicates = optionalBool(top, kRemoveDuplicates);
        job.showSourceFilename = optionalBool(top, kShowSourceFilename);
        job.search.matchCase = optionalBool(top, kMatchCase);
        job.search.wholeWord = optionalBool(top, kWholeWord);
        job.search.regex = optionalBool(top, kRegex);
        checkSearchOptions(job);
        readFieldOptions(top, job);
        readInputs(top, job);
        readOutput(top, job);
        return job;
    }

private:
    // The search options are for the commands that compare that way, and a regular expression
    // must compile.
    void checkSearchOptions(const Job& job) const {
        // entry.compares holds the same flags as SearchOptions, so one member pointer reads both.
        // The loop fails at the first option that is on but not compared by this command.
        const CommandEntry& entry = EntryOf(job.command);
        for (const auto& [field, option] : {std::pair{&kMatchCase, &SearchOptions::matchCase},
                                            std::pair{&kWholeWord, &SearchOptions::wholeWord},
                                            std::pair{&kRegex, &SearchOptions::regex}}) {
            if (job.search.*option && !(entry.compares.*option)) {
                fail(*field, u"only for "_s + CommandsTaking(option));
            }
        }
        // The regex is compiled with the same case and whole-word options the run will use. An
        // error is charged to the command's first text field.
        if (job.search.regex) {
            const RegexSearch regex(job.text,
                                    RegexOptions{job.search.matchCase, job.search.wholeWord});
            if (!regex.isValid()) {
                fail(entry.texts.front().jobField,
                     u"the regular expression cannot be used: "_s + regex.errorText());
            }
        }
    }

    // "CSV fields" and what goes with it: a delimiter of one character, a column to search
    // in, each only where the option is on and the command takes it.
    void readFieldOptions(const QJsonObject& top, Job& job) const {
        const CommandEntry& entry = EntryOf(job.command);
        // "fields" is read first, since the delimiter and the column are taken only with it on.
        job.fields = optionalBool(top, kFields);
        if (job.fields && !entry.readsRecords) {
            fail(kFields, u"not for "_s + Quoted(entry.name) + u": its fragments are no records"_s);
        }
        if (top.contains(kDelimiter)) {
            // The delimiter's type is checked before whether "fields" is on, so a delimiter of the
            // wrong type is reported as that.
            const QString delimiter = text(top.value(kDelimiter), kDelimiter);
            if (!job.fields) {
                fail(kDelimiter, u"only with 'fields'"_s);
            }
            // size() counts UTF-16 units, so a character outside the Basic Multilingual Plane, two
            // units, is refused like ";;". A lone ";" passes.
            if (delimiter.size() != 1 || delimiter == u"\""_s || delimiter == u"\n"_s ||
                delimiter == u"\r"_s) {
                fail(kDelimiter,
                     u"expected one character other than a quote or a line end, found "_s +
                         Quoted(delimiter));
            }
            // front() has exactly one unit to take after the size check.
            job.delimiter = delimiter.front();
        }
        if (top.contains(kColumn)) {
            // An empty column text is taken; the writer leaves an empty column out.
            job.column = text(top.value(kColumn), kColumn);
            if (!job.fields) {
                fail(kColumn, u"only with 'fields'"_s);
            }
            if (!entry.searchesColumn) {
                fail(kColumn, u"not for "_s + Quoted(entry.name) + u": it searches no column"_s);
            }
        }
    }

    // Messages read "name: field 'x': reason". Being noreturn lets callers such as readCommand end
    // without a return.
    [[noreturn]] void fail(const QString& field, const QString& reason) const {
        throw JobFileError(m_shownName + u": field "_s + Quoted(field) + u": "_s + reason);
    }

    // `key` is looked up in `object`; `field` is the full name shown, such as output.path. `why`
    // follows "missing" directly, so it starts with a space.
    QJsonValue required(const QJsonObject& object, const QString& key, const QString& field,
                        const QString& why = {}) const {
        const QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            fail(field, u"missing"_s + why);
        }
        return value;
    }

    QString text(const QJsonValue& value, const QString& field) const {
        // Only a JSON string passes; an empty one is taken here.
        if (!value.isString()) {
            fail(field, u"expected text, found "_s + TypeName(value));
        }
        return value.toString();
    }

    QString path(const QJsonValue& value, const QString& field) const {
        const QString stored = text(value, field);
        // An empty path or one holding NUL is refused. Any other path is made absolute from the
        // job folder, with "." parts dropped and ".." kept.
        if (stored.isEmpty()) {
            fail(field, u"the path is empty"_s);
        }
        if (stored.contains(QChar(0))) {
            fail(field, u"a path holds no NUL character"_s);
        }
        return AbsolutePath(stored, m_jobFolder);
    }

    // Fields a job does not know are refused, so that a misspelt one is not silently ignored.
    void refuseUnknown(const QJsonObject& object, const QStringList& known,
                       const QString& prefix) const {
        // `prefix` makes nested names such as inputs[2].extension; the first unknown key met is
        // the one reported.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!known.contains(it.key())) {
                fail(prefix + it.key(), u"unknown field"_s);
            }
        }
    }

    // A text of another command would be ignored by this one: a job holds only its own.
    void refuseOtherCommandsTexts(const QJsonObject& top, Command command) const {
        // Each field any command takes is checked. It fails when present but not among this
        // command's, so items passes whenever this command also takes a text set.
        for (const CommandEntry& other : CommandTable()) {
            for (const QString& field : TextFields(other.command)) {
                if (top.contains(field) && !TextFields(command).contains(field)) {
                    fail(field, u"not used by command "_s + Quoted(EntryOf(command).name));
                }
            }
        }
    }

    void readVersion(const QJsonObject& top) const {
        const QJsonValue version = required(top, kVersion, kVersion);
        // A string "1" fails as the wrong type, 2 as an unknown version, while 1.0 equals 1 and
        // passes.
        if (!version.isDouble()) {
            fail(kVersion, u"expected a number, found "_s + TypeName(version));
        }
        if (version.toDouble() != kJobFileVersion) {
            fail(kVersion, u"unknown version "_s + QString::number(version.toDouble()) +
                               u" (this program reads version "_s +
                               QString::number(kJobFileVersion) + u')');
        }
    }

    Command readCommand(const QJsonObject& top) const {
        const QString name = text(required(top, kCommand, kCommand), kCommand);
        // EntryNamed gives null for a name the table lacks; the message then lists every command
        // name in table order.
        if (const CommandEntry* entry = EntryNamed(name)) {
            return entry->command;
        }
        QStringList names;
        for (const CommandEntry& known : CommandTable()) {
            names.append(known.name);
        }
        fail(kCommand, u"unknown command "_s + Quoted(name) + u" (one of "_s + names.join(u", "_s) +
                           u" is expected)"_s);
    }

    // The texts the command takes, each a field of its own; a text set's items are a list.
    void readTexts(const QJsonObject& top, Job& job) const {
        const CommandEntry& entry = EntryOf(job.command);
        // Appended to "missing", it names the command that needs the text.
        const QString why = u" (command "_s + Quoted(entry.name) + u" needs it)"_s;
        for (const CommandText& field : entry.texts) {
            // field.field is a member pointer into the job, so each text lands in the member its
            // table entry names.
            job.*field.field =
                text(required(top, field.jobField, field.jobField, why), field.jobField);
        }
        if (!entry.takesItems) {
            return;
        }
        // The items list is required, but an empty list is taken.
        const QJsonValue items = required(top, kItems, kItems, why);
        if (!items.isArray()) {
            fail(kItems, u"expected a list of texts, found "_s + TypeName(items));
        }
        const QJsonArray array = items.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            // Each item is named by its index, such as items[3], so a wrong element is pointed to
            // exactly.
            job.items.append(text(array[i], kItems + u'[' + QString::number(i) + u']'));
        }
    }

    // Absent means false; present, it must be a JSON boolean.
    bool optionalBool(const QJsonObject& object, const QString& key) const {
        const QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            return false;
        }
        if (!value.isBool()) {
            fail(key, u"expected true or false, found "_s + TypeName(value));
        }
        return value.toBool();
    }

    void readInputs(const QJsonObject& top, Job& job) const {
        // The inputs list is required; an empty list is taken here.
        const QJsonValue inputs = required(top, kInputs, kInputs);
        if (!inputs.isArray()) {
            fail(kInputs, u"expected a list of inputs, found "_s + TypeName(inputs));
        }
        const QJsonArray array = inputs.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            job.inputs.push_back(readInput(array[i], kInputs + u'[' + QString::number(i) + u']'));
        }
    }

    RunInput readInput(const QJsonValue& value, const QString& field) const {
        const QString expected = u"an object with one of 'file', 'folder', 'list' or 'list0'"_s;
        if (!value.isObject()) {
            fail(field, u"expected "_s + expected + u", found "_s + TypeName(value));
        }
        const QJsonObject object = value.toObject();
        const InputKindName* kind = nullptr;
        // Exactly one kind key must be present; with two, the message names them in the order of
        // InputKindNames.
        for (const InputKindName& candidate : InputKindNames()) {
            if (object.contains(candidate.name)) {
                if (kind != nullptr) {
                    fail(field, u"both "_s + Quoted(kind->name) + u" and "_s +
                                    Quoted(candidate.name) + u": one input names one of them"_s);
                }
                kind = &candidate;
            }
        }
        if (kind == nullptr) {
            fail(field, u"expected "_s + expected);
        }
        RunInput input;
        input.kind = kind->kind;
        input.path = path(object.value(kind->name), field + u'.' + kind->name);
        QStringList known{kind->name};
        // A folder input needs a non-empty extension. A file input may name members, kept in the
        // same extension member. The remaining kinds take only their path.
        if (kind->kind == RunInput::Kind::Folder) {
            known.append(kExtension);
            const QString extensionField = field + u'.' + kExtension;
            input.extension = text(required(object, kExtension, extensionField), extensionField);
            if (input.extension.isEmpty()) {
                fail(extensionField, u"the extension is empty (\"*\" takes every file)"_s);
            }
        } else if (kind->kind == RunInput::Kind::File && object.contains(kMembers)) {
            known.append(kMembers);
            input.extension = text(object.value(kMembers), field + u'.' + kMembers);
        }
        // Refused last, so a missing or wrongly typed known field is reported before an unknown
        // one.
        refuseUnknown(object, known, field + u'.');
        return input;
    }

    void readOutput(const QJsonObject& top, Job& job) const {
        // An absent or null output leaves the format None and the path empty.
        const QJsonValue output = top.value(kOutput);
        if (output.isUndefined() || output.isNull()) {
            return;
        }
        if (!output.isObject()) {
            fail(kOutput,
                 u"expected an object with 'format' and 'path', found "_s + TypeName(output));
        }
        const QJsonObject object = output.toObject();
        const QString formatField = kOutput + u'.' + kFormat;
        const QString format = text(required(object, kFormat, formatField), formatField);
        // Format names are matched exactly and case-sensitively.
        if (format == u"text"_s) {
            job.output = JobOutputFormat::Text;
        } else if (format == u"xlsx"_s) {
            job.output = JobOutputFormat::Xlsx;
        } else if (format == u"csv"_s) {
            job.output = JobOutputFormat::Csv;
        } else {
            fail(formatField, u"unknown format "_s + Quoted(format) +
                                  u" ('text', 'xlsx' or 'csv' is expected)"_s);
        }
        const QString pathField = kOutput + u'.' + kPath;
        // The output path is resolved against the job folder like an input path.
        job.outputPath = path(required(object, kPath, pathField), pathField);
        refuseUnknown(object, {kFormat, kPath}, kOutput + u'.');
    }

    QString m_jobFolder;
    QString m_shownName;
};

}  // namespace

// A fresh reader per parse, so nothing carries over between files.
Job ParseJob(const QByteArray& bytes, const QString& jobFolder, const QString& shownName) {
    return JobReader(jobFolder, shownName).read(bytes);
}

Job ReadJobFile(const QString& path) {
    QByteArray bytes;
    // A read failure is rethrown as a JobFileError with the same description, so callers catch one
    // kind of error for both reading and parsing.
    try {
        bytes = ReadFileBytes(path);
    } catch (const Failure& failure) {
        throw JobFileError(failure.description());
    }
    // Relative paths resolve from the folder holding the job file, and messages name the file by
    // its shown path.
    return ParseJob(bytes, JobFolder(path), ShownPath(path));
}

}  // namespace tallowin
