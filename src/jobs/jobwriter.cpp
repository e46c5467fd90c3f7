// Writing a job file: its fields in a fixed order, one per line, paths inside the job's folder
// relative to it.
#include <QJsonArray>
#include <QJsonDocument>

#include "extract/commandtable.h"
#include "jobs/jobfields.h"
#include "jobs/jobfile.h"
#include "results/replacingfile.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

using namespace jobfields;

// True when the parts of a relative path never climb above where it starts: "lnk/../a.csv"
// does not, "../a.csv" and "sub/../../a.csv" do.
bool StaysBelow(QStringView relative) {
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
    const QString inside = jobFolder.endsWith(u'/') ? jobFolder : jobFolder + u'/';
    if (!path.startsWith(inside)) {
        return path;
    }
    const QString relative = path.sliced(inside.size());
    if (relative.isEmpty()) {
        return u"./"_s;  // the folder itself, named with its final separator
    }
    return StaysBelow(relative) ? relative : path;
}

// A JSON string, escaped as JSON wants it. A lone surrogate, which stands for a byte of a
// name that is not UTF-8, is written as its \u escape, and so read back as it was.
// U+FEFF is written as its escape.
QByteArray JsonString(const QString& text) {
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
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
    if (elements.isEmpty()) {
        return "[]";
    }
    QByteArray list = "[\n";
    for (qsizetype i = 0; i < elements.size(); ++i) {
        list += "        " + elements[i] + (i + 1 < elements.size() ? ",\n" : "\n");
    }
    return list + "    ]";
}

QByteArray InputValue(const RunInput& input, const QString& jobFolder) {
    QString kindName;
    for (const InputKindName& candidate : InputKindNames()) {
        if (candidate.kind == input.kind) {
            kindName = candidate.name;
        }
    }
    QByteArray value = "{" + Field(kindName, JsonString(StoredPath(input.path, jobFolder)));
    if (input.kind == RunInput::Kind::Folder) {
        value += ", " + Field(kExtension, JsonString(input.extension));
    } else if (input.kind == RunInput::Kind::File && !input.extension.isNull()) {
        value += ", " + Field(kMembers, JsonString(input.extension));
    }
    return value + "}";
}

}  // namespace

QByteArray JobFileText(const Job& job, const QString& jobFolder) {
    QList<QByteArray> fields;
    fields.append(Field(kVersion, QByteArray::number(kJobFileVersion)));
    const CommandEntry& entry = EntryOf(job.command);
    fields.append(Field(kCommand, JsonString(entry.name)));
    for (const CommandText& text : entry.texts) {
        fields.append(Field(text.jobField, JsonString(job.*text.field)));
    }
    if (entry.takesItems) {
        QList<QByteArray> items;
        for (const QString& item : job.items) {
            items.append(JsonString(item));
        }
        fields.append(Field(kItems, ListValue(items)));
    }
    fields.append(Field(kRemoveDuplicates, JsonBool(job.removeDuplicates)));
    fields.append(Field(kShowSourceFilename, JsonBool(job.showSourceFilename)));
    // The search options are written when on, so a job without them reads as it always did.
    for (const auto& [key, on] :
         {std::pair{&kMatchCase, job.search.matchCase},
          std::pair{&kWholeWord, job.search.wholeWord}, std::pair{&kRegex, job.search.regex}}) {
        if (on) {
            fields.append(Field(*key, JsonBool(true)));
        }
    }
    // So are the field options.
    if (job.fields) {
        fields.append(Field(kFields, JsonBool(true)));
        if (!job.delimiter.isNull()) {
            fields.append(Field(kDelimiter, JsonString(QString(job.delimiter))));
        }
        if (!job.column.isEmpty()) {
            fields.append(Field(kColumn, JsonString(job.column)));
        }
    }
    QList<QByteArray> inputs;
    for (const RunInput& input : job.inputs) {
        inputs.append(InputValue(input, jobFolder));
    }
    fields.append(Field(kInputs, ListValue(inputs)));
    if (job.output != JobOutputFormat::None) {
        const QString format = job.output == JobOutputFormat::Text   ? u"text"_s
                               : job.output == JobOutputFormat::Xlsx ? u"xlsx"_s
                                                                     : u"csv"_s;
        fields.append(Field(
            kOutput, "{" + Field(kFormat, JsonString(format)) + ", " +
                         Field(kPath, JsonString(StoredPath(job.outputPath, jobFolder))) + "}"));
    }
    QByteArray text = "{\n";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        text += "    " + fields[i] + (i + 1 < fields.size() ? ",\n" : "\n");
    }
    return text + "}\n";
}

void WriteJobFile(const Job& job, const QString& path) {
    ReplacingFile file(path);
    file.open();
    file.write(JobFileText(job, JobFolder(path)));
    file.commit();
}

}  // namespace tallowin
