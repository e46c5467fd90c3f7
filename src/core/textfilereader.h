#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <vector>

namespace tallowin {

struct LineSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// A file's decoded text and where each of its lines lies in it. Lines are views into the
// one text, so a large file costs its UTF-16 text plus a few bytes per line.
class TextLines {
public:
    TextLines();
    TextLines(QString text, std::vector<LineSpan> spans)
        : m_text(std::move(text)), m_spans(std::move(spans)) {}

    qsizetype size() const { return qsizetype(m_spans.size()); }
    QStringView at(qsizetype index) const {
        const LineSpan& span = m_spans[size_t(index)];
        return QStringView(m_text).sliced(span.start, span.length);
    }
    QString lineAt(qsizetype index) const { return at(index).toString(); }
    const QString& text() const { return m_text; }
    QStringList toStringList() const;

private:
    QString m_text;
    std::vector<LineSpan> m_spans;
};

// Lines end at LF, CR LF or a lone CR; a final line end adds no empty line, and an empty
// text is one empty line.
std::vector<LineSpan> SplitIntoLines(QStringView text);

// The start of the description of a file that is not there.
inline const QString kFileNotFoundText = QStringLiteral("File not found");

// The description of a failed open or read of `path`: "File not found: /data/a.csv" and so on,
// naming the path in its shown form.
QString DescribeFileError(int error, const QString& path);

// Opens a regular file for reading and answers its descriptor (and its size when asked). The
// path is opened by its exact bytes (NativePathBytes). Fails with a Failure naming the path
// and the reason (missing, no permission, a folder, a device or FIFO, not a file name); never
// blocks on a FIFO. kStandardInputPath opens standard input, whatever it is (its size is 0).
int OpenRegularFile(const QString& path, qint64* size = nullptr);

// Waits until `fd` (a pipe or terminal) has bytes to read or is at its end, in short steps;
// false when `*cancel` (if given) was set or WaitingReadsInterrupted() meanwhile.
bool WaitUntilReadable(int fd, const std::atomic<bool>* cancel = nullptr);

// From now on every wait for a pipe or terminal ends as if it had nothing more to give. Only
// sets a flag, so a signal handler may call it.
void InterruptWaitingReads() noexcept;
bool WaitingReadsInterrupted() noexcept;

// Reads a regular file whole. Fails with a Failure naming the path and the reason
// (missing, no permission, a folder, a device or FIFO, a read error).
QByteArray ReadFileBytes(const QString& path);

// The file's text, decoded by its byte-order mark (the mark is not part of the text).
QString ReadTextFileText(const QString& path);

// The file as a zero-based list of lines.
TextLines ReadTextFileLines(const QString& path);

}  // namespace tallowin
