// Input: a byte for the start marker's length (% 8), a byte for the end marker's length (% 8),
// a byte choosing where the text is cut into pieces (its bit 7: whether the marker command
// also runs on the text as a file, and in which block size), the two markers, then the text.
#include <QStringList>

#include "checksupport.h"
#include "core/blockreader.h"
#include "core/textdecoding.h"
#include "extract/betweenmarkers.h"
#include "extract/extractionrun.h"
#include "extract/memoryroles.h"
#include "extract/resultsink.h"
#include "fuzzchecks.h"
#include "quietplatform.h"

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

class KeptStretches final : public ResultSink {
public:
    void clear() override { texts.clear(); }
    void result(QStringView text, const QString&) override { texts.append(text.toString()); }
    void problem(const QString& description, const QString&, int) override {
        Disagree("a problem reading the file", description, {});
    }
    void refusal(const QString& message) override { Disagree("a refusal", message, {}); }

    QStringList texts;
};

// The marker command on the bytes as a file, read in blocks of `blockBytes`: the non-empty
// stretches of the file's decoded text.
void CheckRun(QByteArrayView bytes, const QString& start, const QString& end,
              qsizetype blockBytes) {
    if (start.isEmpty() || end.isEmpty()) {
        return;  // refused before any file is read
    }
    QStringList expected = PlainStretches(DecodeText(bytes), start, end);
    expected.removeAll(QString());
    WriteScratchFile(bytes);
    QuietPlatform quiet;
    MemoryRoles host;
    host.inputFileList().appendRow(ScratchFilePath());
    KeptStretches results;
    RunDescription described;
    described.command = Command::Between;
    described.startMarker = start;
    described.endMarker = end;
    const LiveRun run(described);
    ExtractionContext context{host, quiet.platform, run, &results, blockBytes};
    RunBetweenMarkers(context, QStringLiteral("fuzz"));
    if (results.texts != expected) {
        Disagree("the stretches the marker command finds in the file", results.texts.join(u'|'),
                 expected.join(u'|'));
    }
}

}  // namespace

void CheckBetweenMarkers(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const qsizetype startBytes = input.byte() % 8;
    const qsizetype endBytes = input.byte() % 8;
    const std::uint8_t pattern = input.byte();
    const QString start = DecodeSystemCodePage(input.take(startBytes));
    const QString end = DecodeSystemCodePage(input.take(endBytes));
    const QByteArrayView bytes = input.rest();
    const QString text = DecodeSystemCodePage(bytes);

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
    // The command (a run, a file, a read-ahead thread) costs some twenty times the rest: about
    // 140 runs/s with it against 3,000 without, so half of the inputs take it.
    if (pattern & 0x80) {
        CheckRun(bytes, start, end, 16 + pattern % 32);
    }
}

}  // namespace tallowin::fuzz
