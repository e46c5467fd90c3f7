#pragma once

// The names a job file gives its fields and its kinds of input, shared by its reader and its
// writer.

#include <QByteArray>
#include <QString>
#include <vector>

#include "extract/commandtable.h"
#include "extract/rundescription.h"

using namespace Qt::StringLiterals;

namespace tallowin::jobfields {

// U+FEFF in UTF-8, and as a JSON escape: the JSON parser drops a U+FEFF that begins a text, so
// it is written as its escape and read from one.
inline const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
inline const QByteArray kMarkEscape = QByteArrayLiteral("\\ufeff");

// The field names of a job file.
inline const QString kVersion = u"version"_s;
inline const QString kCommand = u"command"_s;
inline const QString& kItems = kItemsJobField;
inline const QString kRemoveDuplicates = u"removeDuplicates"_s;
inline const QString kShowSourceFilename = u"showSourceFilename"_s;
inline const QString kInputs = u"inputs"_s;
inline const QString kOutput = u"output"_s;
inline const QString kFile = u"file"_s;
inline const QString kFolder = u"folder"_s;
inline const QString kList = u"list"_s;
inline const QString kList0 = u"list0"_s;
inline const QString kExtension = u"extension"_s;
inline const QString kMembers = u"members"_s;
inline const QString kFormat = u"format"_s;
inline const QString kPath = u"path"_s;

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
