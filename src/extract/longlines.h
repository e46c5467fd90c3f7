#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>

#include "core/blockreader.h"
#include "core/textmatcher.h"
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

// Whether a line given in pieces matches a search text. A plain literal is looked for in a
// window as long as the text, so that nothing of the line is kept; whole words and regular
// expressions need the whole line, which is joined (as UTF-8) up to kMostJoinedBytes and left
// undecided beyond. Each piece must end where a character ends (as TextBlock's pieces do).
class LongLineSearch final {
public:
    static constexpr qsizetype kMostJoinedBytes = qsizetype(8) << 20;

    // A line begins; the matcher is kept until finish().
    void begin(std::shared_ptr<TextMatcher> matcher);
    void add(QByteArrayView piece);
    void add(QStringView piece);
    // The line has ended: what its test came to.
    LineMatch finish();
    // Whether the line was left undecided for its length.
    bool tooLong() const { return m_tooLong; }

private:
    // Appends to the joined line, or gives it up once it outgrows kMostJoinedBytes.
    void join(QByteArrayView utf8);

    std::shared_ptr<TextMatcher> m_matcher;
    bool m_windowed = false;  // a plain literal, looked for in a window
    QString m_window;         // the end of what was searched, then the piece
    QByteArray m_joined;      // the line so far, as UTF-8
    bool m_found = false;
    bool m_tooLong = false;
};

}  // namespace tallowin
