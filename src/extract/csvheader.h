#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace tallowin {

// The most of a file's start the header is looked for in: a first record longer than this is
// taken for no header.
inline constexpr qsizetype kCsvHeaderLimit = qsizetype(1) << 20;

// The names of the header of the CSV input at `path`: the fields of its first record, read as
// a run reads it (its encoding, a compressed file's content, an archive's first member; lines
// joined while a quote is open), split at `delimiter`, or at the file's own one when it is
// null. A file that cannot be read, an empty first record, a first record of more than
// kCsvHeaderLimit characters and standard input ("-") give no names.
QStringList ReadCsvHeader(const QString& path, QChar delimiter);

}  // namespace tallowin
