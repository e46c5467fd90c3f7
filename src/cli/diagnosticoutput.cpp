#include "cli/diagnosticoutput.h"

#include "platform/problemreports.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

constexpr qint64 kRedrawIntervalMs = 100;

void Write(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void Write(std::FILE* stream, const QString& text) {
    Write(stream, text.toUtf8());
}

QByteArray MessageLine(const QString& text) {
    return (kProgramName + u": "_s + OneLine(text) + u'\n').toUtf8();
}

}  // namespace

DiagnosticOutput::DiagnosticOutput(std::FILE* stream, bool showProgress)
    : m_stream(stream), m_showProgress(showProgress) {}

DiagnosticOutput::~DiagnosticOutput() {
    endProgress();
}

void DiagnosticOutput::message(const QString& text) {
    wipeProgress();
    Write(m_stream, MessageLine(text));
}

void DiagnosticOutput::problem(const QString& text) {
    const QByteArray bytes = MessageLine(text);
    m_problems += bytes;
    wipeProgress();
    Write(m_stream, bytes);
}

void DiagnosticOutput::progress(const QString& text) {
    if (!m_showProgress) {
        return;
    }
    if (m_progressShown && m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() < kRedrawIntervalMs) {
        return;
    }
    // Carriage return, the text, then "erase to the end of the line" for a shorter text.
    Write(m_stream, u"\r"_s + OneLine(text) + u"\x1b[K"_s);
    m_progressShown = true;
    m_sinceDrawn.start();
}

void DiagnosticOutput::endProgress() {
    wipeProgress();
}

void DiagnosticOutput::wipeProgress() {
    if (m_progressShown) {
        Write(m_stream, u"\r\x1b[K"_s);
        m_progressShown = false;
    }
}

}  // namespace tallowin
