#pragma once

// The names a job file gives its fields and its kinds of input, shared by its reader and its
// writer.

#include <QByteArray>
#include <QString>
#include <vector>

#include "extract/commandtable.h"
#include "extract/rundescription.h"

namespace tallowin::jobfields {

// U+FEFF in UTF-8, and as a JSON escape: the JSON parser drops a U+FEFF that begins a text, so
// it is written as its escape and read from one.
inline const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
inline const QByteArray kMarkEscape = QByteArrayLiteral("\\ufeff");

// The field names of a job file.
inline const QString kVersion = QStringLiteral("version");
inline const QString kCommand = QStringLiteral("command");
inline const QString& kItems = kItemsJobField;
inline const QString kRemoveDuplicates = QStringLiteral("removeDuplicates");
inline const QString kShowSourceFilename = QStringLiteral("showSourceFilename");
inline const QString kMatchCase = QStringLiteral("matchCase");
inline const QString kWholeWord = QStringLiteral("wholeWord");
inline const QString kRegex = QStringLiteral("regex");
inline const QString kFields = QStringLiteral("fields");
inline const QString kDelimiter = QStringLiteral("delimiter");
inline const QString kColumn = QStringLiteral("column");
inline const QString kInputs = QStringLiteral("inputs");
inline const QString kOutput = QStringLiteral("output");
inline const QString kFile = QStringLiteral("file");
inline const QString kFolder = QStringLiteral("folder");
inline const QString kList = QStringLiteral("list");
inline const QString kList0 = QStringLiteral("list0");
inline const QString kExtension = QStringLiteral("extension");
inline const QString kMembers = QStringLiteral("members");
inline const QString kFormat = QStringLiteral("format");
inline const QString kPath = QStringLiteral("path");

struct InputKindName {
    RunInput::Kind kind;
    QString name;
};

inline const std::vector<InputKindName>& InputKindNames() {
    static const std::vector<InputKindName> names = {
        {RunInput::Kind::File, kFile},
        {RunInput::Kind::Folder, kFolder},
        {RunInput::Kind::List, kList},
        {RunInput::Kind::List0, kList0},
    };
    return names;
}

}  // namespace tallowin::jobfields
