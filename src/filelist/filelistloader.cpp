/*
 * Turns list files into rows of a RowList. For a text list, FileListText picks the decoding from
 * the byte-order mark, and ParseFileListEntries splits the text at CR or CR LF. AppendPiecesOfLine
 * then splits each piece at bare LF and gives every piece a line number. LoadFileListFromTextFile
 * appends each path, yielding between rows; it collects lines that hold NUL and throws one Failure
 * naming them only after every other line has been appended. NUL-separated lists take a separate
 * path that keeps each name's raw bytes.
 */
#include "filelist/filelistloader.h"

#include "core/failure.h"
#include "core/fileopen.h"
#include "core/paths.h"
#include "core/textdecoding.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// An empty line names no file: editors end a file with a line end, and nothing follows it.
void AppendEntry(std::vector<FileListEntry>& entries, QStringView line, qsizetype number) {
    if (!line.isEmpty()) {
        entries.push_back({line.toString(), number});
    }
}

void AppendPiecesOfLine(std::vector<FileListEntry>& entries, QStringView line, qsizetype& number) {
    qsizetype start = 0;
    for (;;) {
        const qsizetype feed = line.indexOf(u'\n', start);
        ++number;
        if (feed < 0) {
            AppendEntry(entries, line.sliced(start), number);
            return;
        }
        AppendEntry(entries, line.sliced(start, feed - start), number);
        start = feed + 1;
    }
}

QString DescribeNulLines(const std::vector<qsizetype>& lines, const QString& listFile) {
    // At most ten line numbers are written out. Twelve NUL lines give the first ten, then " and 2
    // more".
    constexpr size_t kLinesNamed = 10;
    QString numbers;
    for (size_t i = 0; i < lines.size() && i < kLinesNamed; ++i) {
        if (i > 0) {
            numbers += u", "_s;
        }
        numbers += QString::number(lines[i]);
    }
    if (lines.size() > kLinesNamed) {
        numbers += u" and %1 more"_s.arg(lines.size() - kLinesNamed);
    }
    const bool one = lines.size() == 1;
    return (one ? u"Line "_s : u"Lines "_s) + numbers + u" of "_s + ShownPath(listFile) +
           (one ? u" holds a NUL character, so it names no file"_s
                : u" hold a NUL character, so they name no file"_s);
}

// A line whose bytes name no file but whose text, read as Windows-1252 where it is not
// UTF-8, names one, was written by a program that spells names that way.
QString FileTheLineNames(const QString& path) {
    const QString shown = ShownPath(path);
    // The Windows-1252 reading is taken only when it differs from the path, the path names no file
    // and the reading names one.
    if (shown == path || FileExists(path) || !FileExists(shown)) {
        return path;
    }
    return shown;
}

}  // namespace

std::vector<FileListEntry> ParseFileListEntries(QStringView text) {
    std::vector<FileListEntry> entries;
    qsizetype number = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\r', start);
        if (end < 0) {
            end = text.size();
        }
        AppendPiecesOfLine(entries, text.sliced(start, end - start), number);
        start = end + 1;
        // The LF of a CR LF pair is skipped here, so it neither starts an empty piece nor counts a
        // line.
        if (start < text.size() && text[start] == u'\n') {
            ++start;
        }
    }
    return entries;
}

QStringList ParseFileListText(QStringView text) {
    QStringList paths;
    for (FileListEntry& entry : ParseFileListEntries(text)) {
        paths.append(std::move(entry.path));
    }
    return paths;
}

QString FileListText(QByteArrayView bytes) {
    const ByteOrderMark mark = DetectByteOrderMark(bytes);
    // After skipping mark.length bytes, the rest is handed over as raw file-name bytes, not
    // decoded as UTF-8.
    if (mark.encoding == TextEncoding::SystemCodePage || mark.encoding == TextEncoding::Utf8) {
        return PathFromNativeBytes(bytes.sliced(mark.length));
    }
    return DecodeText(bytes);
}

void LoadFileListFromTextFile(Platform& platform, RowList& list, const QString& fileName,
                              const LongOperation* operation) {
    // Standard input has no file to check, so only a named file can end in the not-found message.
    if (!IsStandardInput(fileName) && !FileExists(fileName)) {
        ShowMessage(platform, kFileNotFoundText);
        return;
    }
    const std::vector<FileListEntry> entries =
        ParseFileListEntries(FileListText(ReadFileBytes(fileName)));
    StoppableYield yield(platform.events, operation);
    std::vector<qsizetype> nulLines;
    for (const FileListEntry& entry : entries) {
        yield();
        // A NUL line is recorded and not thrown at once, so the lines after it are still appended.
        if (entry.path.contains(QChar(0))) {
            nulLines.push_back(entry.line);
        } else {
            list.appendRow(FileTheLineNames(entry.path));
        }
    }
    if (!nulLines.empty()) {
        throw Failure(DescribeNulLines(nulLines, fileName));
    }
}

QStringList ParseNulSeparatedFileList(QByteArrayView bytes) {
    QStringList paths;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // For example, "a\0\0b" gives a, then an empty name that is skipped, then b with no NUL
        // after it.
        qsizetype end = bytes.indexOf('\0', start);
        if (end < 0) {
            end = bytes.size();
        }
        if (end > start) {
            paths.append(PathFromNativeBytes(bytes.sliced(start, end - start)));
        }
        start = end + 1;
    }
    return paths;
}

void LoadFileListFromNulSeparatedFile(Platform& platform, RowList& list, const QString& fileName,
                                      const LongOperation* operation) {
    const QStringList paths = ParseNulSeparatedFileList(ReadFileBytes(fileName));
    StoppableYield yield(platform.events, operation);
    for (const QString& path : paths) {
        yield();
        list.appendRow(path);
    }
}

}  // namespace tallowin
