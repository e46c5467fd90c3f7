/*
 * Reads a file whole into decoded text and the spans of its lines, as a plain reading that tests
 * compare other readers against.
 */
#include "support/textfilereader.h"

#include "core/fileopen.h"
#include "core/textdecoding.h"

namespace tallowin {

// One default span, so a default TextLines has one line, not zero.
TextLines::TextLines() : m_spans{LineSpan{}} {}

QStringList TextLines::toStringList() const {
    QStringList lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) {
        lines.append(lineAt(i));
    }
    return lines;
}

QString ReadTextFileText(const QString& path) {
    return DecodeText(ReadFileBytes(path));
}

TextLines ReadTextFileLines(const QString& path) {
    QString text = ReadTextFileText(path);
    std::vector<LineSpan> spans = SplitIntoLines(text);
    return TextLines(std::move(text), std::move(spans));
}

}  // namespace tallowin
