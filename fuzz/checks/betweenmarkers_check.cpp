// Input: a byte for the start marker's length (% 8), a byte for the end marker's length (% 8),
// a byte choosing where the text is cut into pieces, the two markers, then the text.
#include <QStringList>

#include "checksupport.h"
#include "core/blockreader.h"
#include "core/textdecoding.h"
#include "extract/betweenmarkers.h"
#include "fuzzchecks.h"

namespace tallowin::fuzz {

namespace {

// The stretches found the plain way: cut at each end marker, then look for the start marker in
// each piece but the last.
QStringList PlainStretches(QStringView text, QStringView start, QStringView end) {
    QStringList stretches;
    if (end.isEmpty()) {
        return stretches;
    }
    qsizetype pieceStart = 0;
    for (qsizetype cut = text.indexOf(end, 0); cut >= 0; cut = text.indexOf(end, pieceStart)) {
        const QStringView piece = text.sliced(pieceStart, cut - pieceStart);
        const qsizetype found = PlainFoldedIndex(piece, start);
        if (found >= 0) {
            stretches.append(piece.sliced(found).toString());
        }
        pieceStart = cut + end.size();
    }
    return stretches;
}

// The text cut after line ends only, as blocks of whole lines come: after every line end
// whose bit of `pattern` (taken in turn) is set.
QStringList PiecesOfWholeLines(QStringView text, std::uint8_t pattern) {
    QStringList pieces;
    qsizetype pieceStart = 0;
    int bit = 0;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype lineEnd = FindTextLineBreak(text.utf16(), at, text.size());
        if (lineEnd == text.size()) {
            break;
        }
        qsizetype next = lineEnd + 1;
        if (text[lineEnd] == u'\r' && next < text.size() && text[next] == u'\n') {
            ++next;
        }
        if (pattern & (1u << (bit++ % 8))) {
            pieces.append(text.sliced(pieceStart, next - pieceStart).toString());
            pieceStart = next;
        }
        at = next;
    }
    pieces.append(text.sliced(pieceStart).toString());
    return pieces;
}

}  // namespace

void CheckBetweenMarkers(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const qsizetype startBytes = input.byte() % 8;
    const qsizetype endBytes = input.byte() % 8;
    const std::uint8_t pattern = input.byte();
    const QString start = DecodeSystemCodePage(input.take(startBytes));
    const QString end = DecodeSystemCodePage(input.take(endBytes));
    const QString text = DecodeSystemCodePage(input.rest());

    const QStringList expected = PlainStretches(text, start, end);
    const QStringList whole = ExtractBetweenMarkers(text, start, end);
    if (whole != expected) {
        Disagree("the stretches of the whole text", whole.join(u'|'), expected.join(u'|'));
    }

    StretchFinder finder(start, end);
    QStringList fed;
    for (const QString& piece : PiecesOfWholeLines(text, pattern)) {
        finder.feed(piece, [&](QStringView stretch) { fed.append(stretch.toString()); });
    }
    if (fed != expected) {
        Disagree("the stretches of the text fed piece by piece", fed.join(u'|'),
                 expected.join(u'|'));
    }
}

}  // namespace tallowin::fuzz
