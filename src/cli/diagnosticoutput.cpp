/*
 * Writes tallowin-cli's standard error. Each message becomes one prefixed line with its control
 * characters escaped, and problem lines are also kept. A progress line is redrawn in place at most
 * every 100 ms and wiped before any message. Every write is flushed, and one failure leaves failed
 * true for good.
 */
#include "cli/diagnosticoutput.h"

#include <algorithm>

#include "platform/problemreports.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

constexpr qint64 kRedrawIntervalMs = 100;

QByteArray MessageLine(const QString& text) {
    // OneLine runs first, so line breaks become blanks before PrintableText could escape them.
    return (kProgramName + u": "_s + PrintableText(OneLine(text)) + u'\n').toUtf8();
}

bool IsControlCharacter(char16_t c) {
    // This covers C0 controls, DEL and the C1 range.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

QString PrintableText(const QString& text) {
    // Text without a control character is returned as it is, with no copy built.
    if (std::none_of(text.begin(), text.end(),
                     [](QChar c) { return IsControlCharacter(c.unicode()); })) {
        return text;
    }
    QString shown;
    shown.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (IsControlCharacter(c.unicode())) {
            // Example: ESC (0x1b) gives \x1b; BEL (7) is padded to \x07.
            shown += u"\\x"_s + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        } else {
            shown += c;
        }
    }
    return shown;
}

DiagnosticOutput::DiagnosticOutput(std::FILE* stream, bool showProgress)
    : m_stream(stream), m_showProgress(showProgress) {}

DiagnosticOutput::~DiagnosticOutput() {
    endProgress();
}

void DiagnosticOutput::write(const QByteArray& bytes) {
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_stream) == size_t(bytes.size());
    if (std::fflush(m_stream) != 0 || !written) {
        m_failed = true;
    }
}

void DiagnosticOutput::message(const QString& text) {
    wipeProgress();
    write(MessageLine(text));
}

void DiagnosticOutput::problem(const QString& text) {
    const QByteArray bytes = MessageLine(text);
    m_problems += bytes;
    wipeProgress();
    write(bytes);
}

void DiagnosticOutput::progress(const QString& text) {
    if (!m_showProgress) {
        return;
    }
    // Only a line already shown is throttled, so the first draw, and the first after a wipe, go
    // out at once.
    if (m_progressShown && m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() < kRedrawIntervalMs) {
        return;
    }
    // Carriage return, the text, then "erase to the end of the line" for a shorter text.
    write((u"\r"_s + PrintableText(OneLine(text)) + u"\x1b[K"_s).toUtf8());
    m_progressShown = true;
    m_sinceDrawn.start();
}

void DiagnosticOutput::endProgress() {
    wipeProgress();
}

void DiagnosticOutput::wipeProgress() {
    if (m_progressShown) {
        write("\r\x1b[K");
        m_progressShown = false;
    }
}

}  // namespace tallowin
