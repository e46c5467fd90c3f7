#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <cstdio>

namespace tallowin {

// Standard error of tallowin-cli: one plain line per message, and, when asked for, a progress
// line that is redrawn in place (for a terminal) and wiped before any message. Messages and
// the progress line show every control character as PrintableText does, wherever standard
// error goes, so that a file name cannot move, clear or retitle a terminal.
class DiagnosticOutput final {
public:
    DiagnosticOutput(std::FILE* stream, bool showProgress);
    ~DiagnosticOutput();
    DiagnosticOutput(const DiagnosticOutput&) = delete;
    DiagnosticOutput& operator=(const DiagnosticOutput&) = delete;

    // Writes "tallowin-cli: " and the text as one line; line breaks inside become blanks.
    void message(const QString& text);
    // A message about something that could not be read or written; the line is also kept.
    void problem(const QString& text);
    // The lines of every problem so far, in UTF-8, each ending in LF.
    const QByteArray& problems() const { return m_problems; }

    // Shows the progress line. Redrawing is limited to a few times a second.
    void progress(const QString& text);
    void endProgress();

    // True once a write to the stream failed (a full disk, a closed terminal).
    bool failed() const { return m_failed; }

private:
    void write(const QByteArray& bytes);
    void wipeProgress();

    std::FILE* m_stream;
    bool m_showProgress;
    bool m_progressShown = false;
    QElapsedTimer m_sinceDrawn;
    QByteArray m_problems;
    bool m_failed = false;
};

// The text with each control character (U+0000 to U+001F, U+007F to U+009F) shown as a
// backslash, "x" and its two hexadecimal digits: ESC as \x1b, BEL as \x07.
QString PrintableText(const QString& text);

inline const QString kProgramName = QStringLiteral("tallowin-cli");

}  // namespace tallowin
