#include "extract/longlines.h"

#include "core/textdecoding.h"
#include "core/utf8text.h"

namespace tallowin {

void LineJoiner::reset() {
    // A buffer grown for a very long line is not kept for the next one.
    m_bytes = QByteArray();
    m_text = QString();
    m_dropped = false;
}

void LineJoiner::join(QByteArrayView piece, ResultSink& sink) {
    if (m_dropped) {
        return;
    }
    if (!sink.roomFor(m_bytes.size() + piece.size())) {
        m_dropped = true;
        m_bytes = QByteArray();
        return;
    }
    m_bytes.append(piece);
}

void LineJoiner::join(QStringView piece, ResultSink& sink) {
    if (m_dropped) {
        return;
    }
    if (!sink.roomFor(2 * (m_text.size() + piece.size()))) {
        m_dropped = true;
        m_text = QString();
        return;
    }
    m_text.append(piece);
}

void LongLineSearch::begin(std::shared_ptr<TextMatcher> matcher) {
    m_matcher = std::move(matcher);
    const LiteralNeedle* literal = m_matcher->literal();
    m_windowed = literal != nullptr && !literal->wholeWord();
    m_window.resize(0);
    m_joined.resize(0);
    m_found = false;
    m_tooLong = false;
}

void LongLineSearch::add(QByteArrayView piece) {
    if (m_found || m_tooLong) {
        return;
    }
    if (!m_windowed && IsValidUtf8(piece)) {
        join(piece);
        return;
    }
    add(QStringView(DecodeSystemCodePage(piece)));
}

void LongLineSearch::join(QByteArrayView utf8) {
    if (m_joined.size() + utf8.size() > kMostJoinedBytes) {
        m_tooLong = true;
        m_joined = QByteArray();
        return;
    }
    m_joined.append(utf8);
}

void LongLineSearch::add(QStringView piece) {
    if (m_found || m_tooLong) {
        return;
    }
    if (!m_windowed) {
        QByteArray utf8;
        EncodeByteForm(piece, utf8);
        join(utf8);
        return;
    }
    const LiteralNeedle& needle = *m_matcher->literal();
    m_window.append(piece);
    m_found = needle.occursIn(m_window);
    // An occurrence that begins in what was searched ends in the next piece: as many units as
    // the needle has, less one, stay to meet it.
    qsizetype keep = qMin(m_window.size(), needle.compared().size() - 1);
    if (keep > 0 && keep < m_window.size() && m_window[m_window.size() - keep].isLowSurrogate()) {
        ++keep;
    }
    m_window.remove(0, m_window.size() - keep);
}

LineMatch LongLineSearch::finish() {
    // The matcher is let go with the line.
    const std::shared_ptr<TextMatcher> matcher = std::move(m_matcher);
    if (m_tooLong) {
        return LineMatch::Undecided;
    }
    if (m_windowed) {
        return m_found ? LineMatch::Yes : LineMatch::No;
    }
    const LineMatch match = matcher->matchLine(QByteArrayView(m_joined));
    m_joined = QByteArray();
    return match;
}

}  // namespace tallowin
