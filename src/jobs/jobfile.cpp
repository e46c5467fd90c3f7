/*
 * Reads and writes job files: JSON objects naming a command, its texts, two flags, a list of
 * inputs and an optional output. ParseJob hands the bytes to a JobReader, which checks the version
 * and the command first and refuses fields the command does not use or the format does not know.
 * It then fills a Job, throwing JobFileError with the field's name at the first problem.
 * JobFileText writes the same fields back in a fixed order, storing paths inside the job's folder
 * relative to it, and AbsolutePath turns stored paths back into absolute ones against that folder.
 */
#include "jobs/jobfile.h"

#include <unistd.h>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <cerrno>

#include "core/paths.h"
#include "core/textfilereader.h"
#include "jobs/jsonkeys.h"
#include "platform/filesystem.h"
#include "results/replacingfile.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

struct CommandName {
    JobCommand command;
    QString name;
};

// Built once on first use. Its order is the order AllJobCommands returns and the order in which an
// unknown command's message lists the names.
const std::vector<CommandName>& CommandNames() {
    static const std::vector<CommandName> names = {
        {JobCommand::All, u"all"_s},
        {JobCommand::Containing, u"containing"_s},
        {JobCommand::NotContaining, u"not-containing"_s},
        {JobCommand::Numbers, u"numbers"_s},
        {JobCommand::Between, u"between"_s},
        {JobCommand::TextSet, u"textset"_s},
    };
    return names;
}

// U+FEFF in UTF-8, and as a JSON escape.
const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kMarkEscape = QByteArrayLiteral("\\ufeff");

// The field names of a job file.
const QString kVersion = u"version"_s;
const QString kCommand = u"command"_s;
const QString kText = u"text"_s;
const QString kNumbers = u"numbers"_s;
const QString kStart = u"start"_s;
const QString kEnd = u"end"_s;
const QString kItems = u"items"_s;
const QString kRemoveDuplicates = u"removeDuplicates"_s;
const QString kShowSourceFilename = u"showSourceFilename"_s;
const QString kInputs = u"inputs"_s;
const QString kOutput = u"output"_s;
const QString kFile = u"file"_s;
const QString kFolder = u"folder"_s;
const QString kList = u"list"_s;
const QString kList0 = u"list0"_s;
const QString kExtension = u"extension"_s;
const QString kMembers = u"members"_s;
const QString kFormat = u"format"_s;
const QString kPath = u"path"_s;

struct InputKindName {
    JobInput::Kind kind;
    QString name;
};

// The reader tries every row to find which field names an input; the writer looks up the row of
// the input's kind. Each kind has exactly one row.
const std::vector<InputKindName>& InputKindNames() {
    static const std::vector<InputKindName> names = {
        {JobInput::Kind::File, kFile},
        {JobInput::Kind::Folder, kFolder},
        {JobInput::Kind::List, kList},
        {JobInput::Kind::List0, kList0},
    };
    return names;
}

// The fields of the texts each command takes, in the order of its command-line arguments
// (CommandArguments); a text set's one field is the list of its items.
QStringList TextFields(JobCommand command) {
    // JobFileText pairs these names by position with CommandArguments, so the two must list a
    // command's texts in the same order. "All" takes no text, so its jobs have no text field.
    switch (command) {
        case JobCommand::All:
            return {};
        case JobCommand::Containing:
        case JobCommand::NotContaining:
            return {kText};
        case JobCommand::Numbers:
            return {kNumbers};
        case JobCommand::Between:
            return {kStart, kEnd};
        case JobCommand::TextSet:
            return {kItems};
    }
    return {};
}

QString Quoted(const QString& text) {
    return u'\'' + text + u'\'';
}

// The wording fits the "found ..." messages. An Undefined value, such as a key that is not there,
// reads as "nothing".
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
    JobReader(const QString& jobFolder, const QString& shownName)
        : m_jobFolder(jobFolder), m_shownName(shownName) {}

    Job read(const QByteArray& bytes) {
        // A UTF-8 mark, as some editors write one, is no part of the JSON.
        const qsizetype skipped = bytes.startsWith(kUtf8Mark) ? kUtf8Mark.size() : 0;
        // The JSON parser drops a U+FEFF that begins a text; its escape reads as itself.
        QByteArray json = bytes.sliced(skipped);
        // Every 3-byte mark becomes a 6-byte escape, which shifts the parser's error offsets; the
        // error branch below takes that shift back out.
        json.replace(kUtf8Mark, kMarkEscape);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError) {
            // The parser's offset is counted in the changed bytes. For a file that starts with a
            // mark and has one more mark before an error at offset 10, the file offset is 3 + 10 -
            // 1 * 3 = 10.
            const qsizetype escapesBefore =
                json.first(qBound(qsizetype(0), qsizetype(error.offset), json.size()))
                    .count(kMarkEscape);
            const qsizetype offset =
                skipped + error.offset - escapesBefore * (kMarkEscape.size() - kUtf8Mark.size());
            throw JobFileError(m_shownName + u": not valid JSON at "_s + PlaceOf(bytes, offset) +
                               u": "_s + error.errorString());
        }
        // A list at the top is named as such; any other document that is not an object is
        // described as "nothing".
        if (!document.isObject()) {
            throw JobFileError(m_shownName + u": not a job: the file holds "_s +
                               (document.isArray() ? u"a list"_s : u"nothing"_s) +
                               u" instead of an object"_s);
        }
        // The parser keeps the last of a key given twice; a job states each field once, so
        // that no value is dropped without a word.
        if (const std::optional<RepeatedJsonKey> repeated = FirstRepeatedKey(json)) {
            fail(repeated->field, u"given twice"_s);
        }
        const QJsonObject top = document.object();
        // The version is checked before anything else, so a job of another version reports its
        // version rather than errors in fields it may lay out differently.
        readVersion(top);
        Job job;
        job.command = readCommand(top);
        // These are the fields any job may have; the command's own text fields are added to them.
        QStringList known{kVersion, kCommand, kRemoveDuplicates, kShowSourceFilename,
                          kInputs,  kOutput};
        known += TextFields(job.command);
        // This runs before refuseUnknown, so a text field of another command, such as "start" in a
        // "containing" job, gets the "not used by command" message instead of "unknown field".
        refuseOtherCommandsTexts(top, job.command);
        refuseUnknown(top, known, {});
        readTexts(top, job);
        // An absent flag reads as false.
        job.removeDuplicates = optionalBool(top, kRemoveDuplicates);
        job.showSourceFilename = optionalBool(top, kShowSourceFilename);
        readInputs(top, job);
        readOutput(top, job);
        return job;
    }

private:
    // Being noreturn lets a caller end with fail, as readCommand does, without a return after it.
    [[noreturn]] void fail(const QString& field, const QString& reason) const {
        throw JobFileError(m_shownName + u": field "_s + Quoted(field) + u": "_s + reason);
    }

    // `key` is looked up in `object`, while `field` is the full name shown in the message, such as
    // "inputs[2].extension". `why` is appended to "missing".
    QJsonValue required(const QJsonObject& object, const QString& key, const QString& field,
                        const QString& why = {}) const {
        const QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            fail(field, u"missing"_s + why);
        }
        return value;
    }

    QString text(const QJsonValue& value, const QString& field) const {
        if (!value.isString()) {
            fail(field, u"expected text, found "_s + TypeName(value));
        }
        return value.toString();
    }

    QString path(const QJsonValue& value, const QString& field) const {
        const QString stored = text(value, field);
        if (stored.isEmpty()) {
            fail(field, u"the path is empty"_s);
        }
        if (stored.contains(QChar(0))) {
            fail(field, u"a path holds no NUL character"_s);
        }
        // A relative path resolves against the job's folder, so "data/a.csv" in a job in "/home/j"
        // gives "/home/j/data/a.csv".
        return AbsolutePath(stored, m_jobFolder);
    }

    // Fields a job does not know are refused, so that a misspelt one is not silently ignored.
    void refuseUnknown(const QJsonObject& object, const QStringList& known,
                       const QString& prefix) const {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!known.contains(it.key())) {
                // `prefix` places the key within the job, so an unknown "recurse" inside the first
                // input is reported as "inputs[0].recurse".
                fail(prefix + it.key(), u"unknown field"_s);
            }
        }
    }

    // A text of another command would be ignored by this one: a job holds only its own.
    void refuseOtherCommandsTexts(const QJsonObject& top, JobCommand command) const {
        // Every command's text fields are checked. A field that two commands share ("text", used
        // by both containing and not-containing) passes as long as the current command uses it.
        for (const CommandName& other : CommandNames()) {
            for (const QString& field : TextFields(other.command)) {
                if (top.contains(field) && !TextFields(command).contains(field)) {
                    fail(field, u"not used by command "_s + Quoted(JobCommandName(command)));
                }
            }
        }
    }

    void readVersion(const QJsonObject& top) const {
        const QJsonValue version = required(top, kVersion, kVersion);
        if (!version.isDouble()) {
            fail(kVersion, u"expected a number, found "_s + TypeName(version));
        }
        // The comparison is exact: 1 and 1.0 pass, while 2 or 1.5 fail.
        if (version.toDouble() != kJobFileVersion) {
            fail(kVersion, u"unknown version "_s + QString::number(version.toDouble()) +
                               u" (this program reads version "_s +
                               QString::number(kJobFileVersion) + u')');
        }
    }

    JobCommand readCommand(const QJsonObject& top) const {
        const QString name = text(required(top, kCommand, kCommand), kCommand);
        if (const std::optional<JobCommand> command = JobCommandFromName(name)) {
            return *command;
        }
        // The names come from the command table, so the message stays in step with it.
        QStringList names;
        for (const CommandName& known : CommandNames()) {
            names.append(known.name);
        }
        fail(kCommand, u"unknown command "_s + Quoted(name) + u" (one of "_s + names.join(u", "_s) +
                           u" is expected)"_s);
    }

    // The texts the command takes, each a field of its own; a text set's items are a list.
    void readTexts(const QJsonObject& top, Job& job) const {
        const QString why = u" (command "_s + Quoted(JobCommandName(job.command)) + u" needs it)"_s;
        // Each text is required and must be text; SetCommandArguments then places the texts by
        // position. For "all" the list is empty and nothing is read.
        if (job.command != JobCommand::TextSet) {
            QStringList texts;
            for (const QString& field : TextFields(job.command)) {
                texts.append(text(required(top, field, field, why), field));
            }
            SetCommandArguments(job, texts);
            return;
        }
        const QJsonValue items = required(top, kItems, kItems, why);
        if (!items.isArray()) {
            fail(kItems, u"expected a list of texts, found "_s + TypeName(items));
        }
        const QJsonArray array = items.toArray();
        // Every item must be text, and a failing one is named with its index, such as "items[3]".
        // An empty list is accepted.
        for (qsizetype i = 0; i < array.size(); ++i) {
            job.items.append(text(array[i], kItems + u'[' + QString::number(i) + u']'));
        }
    }

    // Only an absent key gives false; a null value is not a bool and fails.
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
        // The list is required but may be empty.
        const QJsonValue inputs = required(top, kInputs, kInputs);
        if (!inputs.isArray()) {
            fail(kInputs, u"expected a list of inputs, found "_s + TypeName(inputs));
        }
        const QJsonArray array = inputs.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            job.inputs.push_back(readInput(array[i], kInputs + u'[' + QString::number(i) + u']'));
        }
    }

    JobInput readInput(const QJsonValue& value, const QString& field) const {
        const QString expected = u"an object with one of 'file', 'folder', 'list' or 'list0'"_s;
        if (!value.isObject()) {
            fail(field, u"expected "_s + expected + u", found "_s + TypeName(value));
        }
        const QJsonObject object = value.toObject();
        // All rows are tried, and a second match fails, so an input names exactly one kind.
        const InputKindName* kind = nullptr;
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
        JobInput input;
        input.kind = kind->kind;
        input.path = path(object.value(kind->name), field + u'.' + kind->name);
        QStringList known{kind->name};
        // A folder must have a non-empty extension, and a file may have "members". A list or list0
        // input takes only its path, so refuseUnknown below refuses any other key.
        if (kind->kind == JobInput::Kind::Folder) {
            known.append(kExtension);
            const QString extensionField = field + u'.' + kExtension;
            input.extension = text(required(object, kExtension, extensionField), extensionField);
            if (input.extension.isEmpty()) {
                fail(extensionField, u"the extension is empty (\"*\" takes every file)"_s);
            }
        } else if (kind->kind == JobInput::Kind::File && object.contains(kMembers)) {
            known.append(kMembers);
            // An empty text is kept as it is. An absent "members" leaves the extension null, which
            // InputValue uses to decide whether to write the field back.
            input.extension = text(object.value(kMembers), field + u'.' + kMembers);
        }
        refuseUnknown(object, known, field + u'.');
        return input;
    }

    void readOutput(const QJsonObject& top, Job& job) const {
        const QJsonValue output = top.value(kOutput);
        // Null counts as absent. JobFileText writes no output field when the output format is
        // None.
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
        // The format names are compared exactly, so "Text" is refused.
        if (format == u"text"_s) {
            job.output = JobOutputFormat::Text;
        } else if (format == u"xlsx"_s) {
            job.output = JobOutputFormat::Xlsx;
        } else {
            fail(formatField,
                 u"unknown format "_s + Quoted(format) + u" ('text' or 'xlsx' is expected)"_s);
        }
        const QString pathField = kOutput + u'.' + kPath;
        job.outputPath = path(required(object, kPath, pathField), pathField);
        // This runs after format and path are read, so a missing field is reported before an
        // unknown one.
        refuseUnknown(object, {kFormat, kPath}, kOutput + u'.');
    }

    QString m_jobFolder;
    QString m_shownName;
};

// True when the parts of a relative path never climb above where it starts: "lnk/../a.csv"
// does not, "../a.csv" and "sub/../../a.csv" do.
bool StaysBelow(QStringView relative) {
    // Each part steps one level down and ".." one level up; the path fails as soon as it would go
    // above its start. "lnk/../a.csv" goes 1, 0, 1.
    qsizetype depth = 0;
    for (const QStringView part : relative.split(u'/', Qt::SkipEmptyParts)) {
        depth += part == u".." ? -1 : 1;
        if (depth < 0) {
            return false;
        }
    }
    return true;
}

// A path inside the job's folder tree relative to it; any other as it is. A path that climbs
// out of the folder through ".." is not inside it, so it stays absolute and still names the
// same file when the folder is moved.
QString StoredPath(const QString& path, const QString& jobFolder) {
    if (path == jobFolder) {
        return u"."_s;
    }
    // The separator is added so that "/home/jx/a.csv" is not taken to lie inside "/home/j". A root
    // folder already ends with one.
    const QString inside = jobFolder.endsWith(u'/') ? jobFolder : jobFolder + u'/';
    if (!path.startsWith(inside)) {
        return path;
    }
    const QString relative = path.sliced(inside.size());
    // The relative part is empty when the path is the folder followed by its separator.
    if (relative.isEmpty()) {
        return u"./"_s;  // the folder itself, named with its final separator
    }
    return StaysBelow(relative) ? relative : path;
}

// A JSON string, escaped as JSON wants it. A lone surrogate, which stands for a byte of a
// name that is not UTF-8, is written as its \u escape, and so read back as it was.
// U+FEFF is written as its escape: the JSON parser would drop it at the start of a text.
QByteArray JsonString(const QString& text) {
    // Qt escapes the text as an array element: the compact form of a"b is ["a\"b"], and the slice
    // drops the brackets, leaving "a\"b".
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // The mark bytes can only come from the text, since the rest of the serialized form is ASCII,
    // so this replaces nothing else.
    array.replace(kUtf8Mark, kMarkEscape);
    return array.sliced(1, array.size() - 2);
}

QByteArray JsonBool(bool value) {
    return value ? "true" : "false";
}

QByteArray Field(const QString& name, const QByteArray& value) {
    return JsonString(name) + ": " + value;
}

// Each element on a line of its own, indented one step below the field.
QByteArray ListValue(const QList<QByteArray>& elements) {
    // An empty list stays on the field's line.
    if (elements.isEmpty()) {
        return "[]";
    }
    QByteArray list = "[\n";
    for (qsizetype i = 0; i < elements.size(); ++i) {
        // Elements are indented two steps, under fields at one step, with a comma after all but
        // the last.
        list += "        " + elements[i] + (i + 1 < elements.size() ? ",\n" : "\n");
    }
    return list + "    ]";
}

QByteArray InputValue(const JobInput& input, const QString& jobFolder) {
    QString kindName;
    for (const InputKindName& candidate : InputKindNames()) {
        if (candidate.kind == input.kind) {
            kindName = candidate.name;
        }
    }
    QByteArray value = "{" + Field(kindName, JsonString(StoredPath(input.path, jobFolder)));
    // A folder always writes its extension, which the reader requires. A file writes "members"
    // only when the extension is not null, so a job without it reads back without it.
    if (input.kind == JobInput::Kind::Folder) {
        value += ", " + Field(kExtension, JsonString(input.extension));
    } else if (input.kind == JobInput::Kind::File && !input.extension.isNull()) {
        value += ", " + Field(kMembers, JsonString(input.extension));
    }
    return value + "}";
}

}  // namespace

// A command missing from the table gives an empty name.
QString JobCommandName(JobCommand command) {
    for (const CommandName& known : CommandNames()) {
        if (known.command == command) {
            return known.name;
        }
    }
    return {};
}

std::optional<JobCommand> JobCommandFromName(const QString& name) {
    for (const CommandName& known : CommandNames()) {
        if (known.name == name) {
            return known.command;
        }
    }
    return std::nullopt;
}

const std::vector<JobCommand>& AllJobCommands() {
    // The lambda runs once, on the first call, in table order.
    static const std::vector<JobCommand> commands = [] {
        std::vector<JobCommand> all;
        for (const CommandName& known : CommandNames()) {
            all.push_back(known.command);
        }
        return all;
    }();
    return commands;
}

// TextSet's texts live in job.items, and "all" has none, so both give an empty list.
QStringList CommandArguments(const Job& job) {
    switch (job.command) {
        case JobCommand::Containing:
        case JobCommand::NotContaining:
            return {job.text};
        case JobCommand::Numbers:
            return {job.numbers};
        case JobCommand::Between:
            return {job.startMarker, job.endMarker};
        case JobCommand::All:
        case JobCommand::TextSet:
            break;
    }
    return {};
}

// value(i) gives an empty string when fewer arguments are given, so a short list leaves the
// missing texts empty instead of failing.
void SetCommandArguments(Job& job, const QStringList& arguments) {
    switch (job.command) {
        case JobCommand::Containing:
        case JobCommand::NotContaining:
            job.text = arguments.value(0);
            break;
        case JobCommand::Numbers:
            job.numbers = arguments.value(0);
            break;
        case JobCommand::Between:
            job.startMarker = arguments.value(0);
            job.endMarker = arguments.value(1);
            break;
        case JobCommand::All:
        case JobCommand::TextSet:
            break;
    }
}

Job ParseJob(const QByteArray& bytes, const QString& jobFolder, const QString& shownName) {
    return JobReader(jobFolder, shownName).read(bytes);
}

// Fields are written in the order version, command, texts, removeDuplicates, showSourceFilename,
// inputs and output. The flags are always written, even when false.
QByteArray JobFileText(const Job& job, const QString& jobFolder) {
    QList<QByteArray> fields;
    fields.append(Field(kVersion, QByteArray::number(kJobFileVersion)));
    fields.append(Field(kCommand, JsonString(JobCommandName(job.command))));
    // A text set writes its items as a list; every other command writes one field per text,
    // pairing TextFields with CommandArguments by position.
    if (job.command == JobCommand::TextSet) {
        QList<QByteArray> items;
        for (const QString& item : job.items) {
            items.append(JsonString(item));
        }
        fields.append(Field(kItems, ListValue(items)));
    } else {
        const QStringList names = TextFields(job.command);
        const QStringList texts = CommandArguments(job);
        for (qsizetype k = 0; k < names.size(); ++k) {
            fields.append(Field(names[k], JsonString(texts[k])));
        }
    }
    fields.append(Field(kRemoveDuplicates, JsonBool(job.removeDuplicates)));
    fields.append(Field(kShowSourceFilename, JsonBool(job.showSourceFilename)));
    QList<QByteArray> inputs;
    for (const JobInput& input : job.inputs) {
        inputs.append(InputValue(input, jobFolder));
    }
    fields.append(Field(kInputs, ListValue(inputs)));
    // With no output, the field is left out, and the reader then leaves the job's output
    // untouched.
    if (job.output != JobOutputFormat::None) {
        const QString format = job.output == JobOutputFormat::Text ? u"text"_s : u"xlsx"_s;
        fields.append(Field(
            kOutput, "{" + Field(kFormat, JsonString(format)) + ", " +
                         Field(kPath, JsonString(StoredPath(job.outputPath, jobFolder))) + "}"));
    }
    // Each field sits on its own line, one step in, and the text ends with a newline.
    QByteArray text = "{\n";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        text += "    " + fields[i] + (i + 1 < fields.size() ? ",\n" : "\n");
    }
    return text + "}\n";
}

Job ReadJobFile(const QString& path) {
    QByteArray bytes;
    try {
        // A Failure while reading is turned into a JobFileError with its description, so callers
        // handle one error type for reading and for parsing.
        bytes = ReadFileBytes(path);
    } catch (const Failure& failure) {
        throw JobFileError(failure.description());
    }
    // The job's folder resolves the relative paths inside it, and the shown name begins every
    // message.
    return ParseJob(bytes, JobFolder(path), ShownPath(path));
}

void WriteJobFile(const Job& job, const QString& path) {
    ReplacingFile file(path);
    file.open();
    file.write(JobFileText(job, JobFolder(path)));
    file.commit();
}

QString AbsolutePath(const QString& path, const QString& baseFolder) {
    // The parts are joined and "." parts dropped, while ".." parts are kept as they are. With a
    // base of "/home/j", "data/./a.csv" gives "/home/j/data/a.csv".
    const QString joined = path.startsWith(u'/') ? path : baseFolder + u'/' + path;
    QStringList parts;
    for (const QStringView part : QStringView(joined).split(u'/', Qt::SkipEmptyParts)) {
        if (part != u".") {
            parts.append(part.toString());
        }
    }
    QString absolute = u'/' + parts.join(u'/');
    // "a.csv/" and "a.csv/." name no file where "a.csv" names one: the final separator stays.
    // A path of "." alone is the base folder as it is named.
    if (!parts.isEmpty() && (path.endsWith(u'/') || path.endsWith(u"/."))) {
        absolute += u'/';
    }
    return absolute;
}

QString JobFolder(const QString& jobPath) {
    const QString absolute = AbsolutePath(jobPath, WorkingFolder());
    // "/home/j/job.json" gives "/home/j", while "/job.json" has its slash at 0 and gives "/".
    const qsizetype slash = absolute.lastIndexOf(u'/');
    return slash <= 0 ? u"/"_s : absolute.first(slash);
}

QString WorkingFolder() {
    // The call fills this when it returns 0, and only then are the bytes used.
    QByteArray folder;
    // A working folder that cannot be named (removed, or below one that cannot be read) leaves
    // relative paths as Qt resolves them.
    return TheFileSystem().workingFolder(folder) == 0 ? PathFromNativeBytes(folder)
                                                      : QDir::currentPath();
}

}  // namespace tallowin
