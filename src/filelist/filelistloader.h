#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "core/rowlist.h"
#include "platform/platform.h"

namespace tallowin {

// The paths a list-of-files text names, one per line. Lines end at CR or CR LF, and a bare
// LF inside a line splits it too, so a file with bare LF line ends still gives one path per
// line. An empty line names nothing and is skipped; a line of blanks is a path, since a file
// name may be blanks. Nothing is trimmed, checked or de-duplicated.
QStringList ParseFileListText(QStringView text);

// One path of a list and the line it is on (from 1; each CR, CR LF or bare LF ends a line).
struct FileListEntry {
    QString path;
    qsizetype line = 0;
};

// ParseFileListText with the line of each path.
std::vector<FileListEntry> ParseFileListEntries(QStringView text);

// The text of a list file's bytes, its paths kept exactly: without a mark or after a UTF-8
// mark each line's bytes are the file's name, whatever their encoding (PathFromNativeBytes);
// after a UTF-16 or UTF-32 mark the text is decoded by the mark.
QString FileListText(QByteArrayView bytes);

// Appends one row per path the list file names (FileListText). A line whose bytes are not
// valid UTF-8 names the file of those bytes; only when no such file exists but the line read
// as Windows-1252 names one, that one is taken. A line holding a NUL character is no path:
// it adds nothing, and once every other line is added the load fails naming the list file
// and those lines. A missing file shows "File not found" and adds nothing; a file that
// cannot be read fails. kStandardInputPath reads the list from standard input. Yields between
// rows; a stop of `operation` then throws OperationStopped, and the rows appended so far stay.
void LoadFileListFromTextFile(Platform& platform, RowList& list, const QString& fileName,
                              const LongOperation* operation = nullptr);

// The paths of a list whose names each end at a NUL byte, as `find -print0` writes one. A name
// is its exact bytes (PathFromNativeBytes), so it may hold line ends, blanks or bytes that are
// not UTF-8; nothing is decoded, trimmed or checked, and no byte-order mark is looked for. A
// final NUL ends the last name and adds no empty one; the last name needs none. An empty name
// (two NULs in a row, or one at the start) names nothing and is skipped.
QStringList ParseNulSeparatedFileList(QByteArrayView bytes);

// Appends one row per path of the NUL-separated list file (ParseNulSeparatedFileList).
// kStandardInputPath reads the list from standard input. A file that cannot be read (a
// missing one too) fails naming it and adds nothing. Yields between rows; a stop of
// `operation` then throws OperationStopped, and the rows appended so far stay.
void LoadFileListFromNulSeparatedFile(Platform& platform, RowList& list, const QString& fileName,
                                      const LongOperation* operation = nullptr);

}  // namespace tallowin
