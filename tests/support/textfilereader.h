#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "core/lines.h"

namespace tallowin {

// A file's decoded text and where each of its lines lies in it, read whole: the plain reading
// the block reader and the commands are checked against.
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

// The file's text, decoded by its byte-order mark (the mark is not part of the text). Fails as
// ReadFileBytes does.
QString ReadTextFileText(const QString& path);

// The file as a zero-based list of lines.
TextLines ReadTextFileLines(const QString& path);

}  // namespace tallowin
