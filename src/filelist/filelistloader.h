#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include "core/listviewmodel.h"
#include "platform/platform.h"

namespace tallowin {

inline const QString kFileNotFoundMessage = QStringLiteral("File not found");

// The paths a list-of-files text names, one per line. Lines end at CR or CR LF, and a bare
// LF inside a line splits it too, so a file with bare LF line ends still gives one path per
// line. An empty line names nothing and is skipped; a line of blanks is a path, since a file
// name may be blanks. Nothing is trimmed, checked or de-duplicated.
QStringList ParseFileListText(QStringView text);

// Appends one row per path the list file names. The file is decoded by its own byte-order
// mark like every input file. A missing file shows "File not found" and adds nothing; a
// file that cannot be read fails. Yields between rows; a stop of `operation` then throws
// OperationStopped, and the rows appended so far stay.
void LoadFileListFromTextFile(Platform& platform, ListViewModel& list, const QString& fileName,
                              const LongOperation* operation = nullptr);

}  // namespace tallowin
