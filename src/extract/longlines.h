#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "core/blockreader.h"
#include "core/textsearch.h"
#include "extract/resultsink.h"

namespace tallowin {

// The lines of blocks, with the pieces of a line too long to be read whole
// (TextBlock::endsInsideLine) joined first, for commands that look at every line whole. The
// joined line counts against the sink's room for results: one that outgrows it is dropped, the
// sink is full, and the run stops.
class LineJoiner final {
public:
    // Calls `onLine` for every whole line of `block` in order, as a QByteArrayView for a block
    // of bytes and a QStringView for one of text; the block's start may end a line begun in
    // earlier blocks. `onLine` answers false to stop; so does this then.
    template <typename OnLine>
    bool forEachLine(const TextBlock& block, ResultSink& sink, OnLine&& onLine) {
        if (block.isBytes && !block.fileIsEmpty) {
            return forEachIn(QByteArrayView(block.bytes), block, sink, onLine);
        }
        return forEachIn(QStringView(block.text), block, sink, onLine);
    }

    // Takes what of `data` (the content of `block`) belongs to a line given in pieces, and
    // answers where the block's whole lines start (its size when it has none). Once the line is
    // complete, `onLine` gets it whole, unless it outgrew the room and was dropped; its answer
    // is passed on in `going`.
    template <typename View, typename OnLine>
    qsizetype takeLongLine(View data, const TextBlock& block, ResultSink& sink, OnLine& onLine,
                           bool& going) {
        going = true;
        if (!block.continuesLine) {
            reset();
        }
        if (!block.continuesLine && !block.endsInsideLine) {
            return 0;
        }
        if (block.endsInsideLine) {
            join(data, sink);
            return data.size();
        }
        const ByteLine rest = LineStartingAt(data, 0);
        join(data.first(rest.end), sink);
        if (!m_dropped) {
            going = onLine(joined(data));
        }
        reset();
        return rest.next;
    }

    // An input begins: nothing of a line is held.
    void reset();

private:
    template <typename View, typename OnLine>
    bool forEachIn(View data, const TextBlock& block, ResultSink& sink, OnLine& onLine) {
        bool going = true;
        qsizetype at = takeLongLine(data, block, sink, onLine, going);
        if (!going) {
            return false;
        }
        if (block.fileIsEmpty) {
            return onLine(View());
        }
        while (at < data.size()) {
            const ByteLine line = LineStartingAt(data, at);
            if (!onLine(data.sliced(line.start, line.end - line.start))) {
                return false;
            }
            at = line.next;
        }
        return true;
    }

    void join(QByteArrayView piece, ResultSink& sink);
    void join(QStringView piece, ResultSink& sink);
    QByteArrayView joined(QByteArrayView) const { return m_bytes; }
    QStringView joined(QStringView) const { return m_text; }

    QByteArray m_bytes;
    QString m_text;
    bool m_dropped = false;  // the line being joined did not fit
};

// Whether a line given in pieces contains a text, case ignored, looked for in a window as
// long as the text, so that nothing of the line is kept; each piece must end where a character
// ends (as TextBlock's pieces do).
class LongLineSearch final {
public:
    // A line begins; the needle is kept for the whole line.
    void begin(const FoldedNeedle& needle);
    void add(QByteArrayView piece);
    void add(QStringView piece);
    bool found() const { return m_found; }

private:
    FoldedNeedle m_needle;
    QString m_window;  // the end of what was searched, then the piece
    bool m_found = false;
};

}  // namespace tallowin
