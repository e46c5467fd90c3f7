#pragma once

#include <QByteArray>
#include <QString>

#include "os/file.h"

namespace tallowin {

// The start of the description of a file that is not there.
inline const QString kFileNotFoundText = QStringLiteral("File not found");

// The description of a failed open or read of `path`: "File not found: /data/a.csv" and so on,
// naming the path in its shown form.
QString DescribeFileError(int error, const QString& path);

// Opens a regular file for reading (and answers its size when asked). The path is opened by its
// exact bytes (NativePathBytes). Fails with a Failure naming the path and the reason (missing,
// no permission, a folder, a device or FIFO, not a file name); never blocks on a FIFO.
// kStandardInputPath opens standard input, whatever it is (its size is 0).
File OpenRegularFile(const QString& path, qint64* size = nullptr);

// Whether `file`, opened from `path` by OpenRegularFile, is a pipe or terminal whose bytes come
// when they come (only standard input can be).
bool ReadsAsTheyCome(const QString& path, const File& file);

// Reads a regular file whole: for list files and job files, which are small. Fails with a
// Failure naming the path and the reason (missing, no permission, a folder, a device or FIFO, a
// read error).
QByteArray ReadFileBytes(const QString& path);

}  // namespace tallowin
