#include "extract/longlines.h"

#include "core/textdecoding.h"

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

void LongLineSearch::begin(const FoldedNeedle& needle) {
    m_needle = needle;
    m_window.resize(0);
    m_found = false;
}

void LongLineSearch::add(QByteArrayView piece) {
    if (!m_found) {
        add(QStringView(DecodeSystemCodePage(piece)));
    }
}

void LongLineSearch::add(QStringView piece) {
    if (m_found) {
        return;
    }
    m_window.append(piece);
    m_found = m_needle.occursIn(m_window);
    // An occurrence that begins in what was searched ends in the next piece: as many units as
    // the needle has, less one, stay to meet it.
    qsizetype keep = qMin(m_window.size(), m_needle.folded().size() - 1);
    if (keep > 0 && keep < m_window.size() && m_window[m_window.size() - keep].isLowSurrogate()) {
        ++keep;
    }
    m_window.remove(0, m_window.size() - keep);
}

}  // namespace tallowin
