/*
 * Finds the stretches of text that run from a start marker up to the next end marker, either over
 * a whole text at once or, through StretchFinder, over a text fed block by block, keeping only the
 * fragment that may still hold a stretch. RunBetweenMarkers drives one extraction run: it checks
 * the markers and files, then lets WalkInputFiles call its hooks for each file, member and block,
 * feeding each block to a finder that is built afresh per file or member and passing every stretch
 * to the run's sink. Each statement runs through the error trap under its step number.
 */
#include "extract/betweenmarkers.h"

#include <optional>

#include "core/errortrap.h"
#include "core/textsearch.h"
#include "extract/inputwalk.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// Example: text "a[x]b[y]c" with markers "[" and "]" is cut at 3 and 7, giving "[x" and "[y"; the
// stretch keeps its start marker but not the end marker, and "c" has no end marker, so it gives
// nothing.
std::vector<QStringView> FindStretchesBetweenMarkers(QStringView text, QStringView startMarker,
                                                     QStringView endMarker, bool matchCase) {
    std::vector<QStringView> stretches;
    // Without an end marker nothing is ever cut off, and the one piece is never examined.
    if (text.isEmpty() || endMarker.isEmpty()) {
        return stretches;
    }
    // Only the start marker follows matchCase; the end marker always matches exactly.
    const LiteralNeedle start(startMarker, matchCase, false);
    const ExactNeedle end(endMarker);
    qsizetype pieceStart = 0;
    for (;;) {
        const qsizetype cut = end.indexIn(text, pieceStart);
        if (cut < 0) {
            break;  // the text after the last end marker needs an end marker of its own
        }
        const QStringView piece = text.sliced(pieceStart, cut - pieceStart);
        const qsizetype found = start.indexIn(piece);
        if (found >= 0) {
            stretches.push_back(piece.sliced(found));
        }
        // The next piece begins just past the end marker, so no end marker's units belong to any
        // stretch.
        pieceStart = cut + endMarker.size();
    }
    return stretches;
}

StretchFinder::StretchFinder(QStringView startMarker, QStringView endMarker, bool matchCase)
    : m_start(startMarker, matchCase, false), m_end(endMarker) {}

// Called after a feed with pieceStart at the first unit past the last end marker found; it drops
// from m_pending everything no later stretch or end marker can use.
void StretchFinder::keepOpenFragment(qsizetype pieceStart) {
    const qsizetype size = m_pending.size();
    // Every end marker that starts before m_endFrom has been found.
    m_endFrom = qMax(pieceStart, size - m_end.size() + 1);
    const QStringView open = QStringView(m_pending).sliced(pieceStart);
    const qsizetype found = m_start.indexIn(open);
    // Without a start marker yet, one may still begin in the last units; with one, the
    // fragment runs from it.
    qsizetype keepFrom =
        found >= 0 ? pieceStart + found : qMax(pieceStart, size - m_start.compared().size() - 1);
    // Keeping from m_endFrom at the latest keeps any partial end marker. Example: size 10,
    // pieceStart 4, end marker of 3 units, no start found, compared start of 2 units: m_endFrom =
    // max(4, 8) = 8, keepFrom = min(max(4, 7), 8) = 7, so 7 units go and m_endFrom becomes 1.
    keepFrom = qMin(keepFrom, m_endFrom);
    if (keepFrom > 0 && keepFrom < size &&
        QChar::isLowSurrogate(m_pending.at(keepFrom).unicode())) {
        --keepFrom;  // a surrogate pair stays whole
    }
    // m_endFrom is shifted by the units removed so it still marks the same place in the text.
    if (keepFrom > 0) {
        m_pending.remove(0, keepFrom);
        m_endFrom -= keepFrom;
    }
}

// The stretches are copied because the views point into `text`.
QStringList ExtractBetweenMarkers(QStringView text, QStringView startMarker, QStringView endMarker,
                                  bool matchCase) {
    QStringList results;
    for (QStringView stretch :
         FindStretchesBetweenMarkers(text, startMarker, endMarker, matchCase)) {
        results.append(stretch.toString());
    }
    return results;
}

namespace {

// The statements of "Start Extracting" of the marker window, numbered as its error reports
// name them.
struct MarkerSteps {
    static constexpr int kBusy = 100;
    static constexpr int kNoMarkers = 102;
    static constexpr int kNoMarkersRefusal = 104;
    static constexpr int kNoFiles = 106;
    static constexpr int kNoFilesRefusal = 108;
    static constexpr int kClear = 110;
    static constexpr int kColumns = 112;
    static constexpr int kPointer = 114;
    static constexpr int kShare = 116;
    static constexpr int kRow = 118;
    static constexpr int kShowFile = 120;
    static constexpr int kRead = 122;
    static constexpr int kFeed = 124;
    static constexpr int kGive = 126;
    static constexpr int kPointerBack = 128;
    static constexpr int kProgressBack = 130;
};

}  // namespace

void RunBetweenMarkers(ExtractionContext& context, const QString& location) {
    using Steps = MarkerSteps;
    ExtractionHost& host = context.host;
    Platform& platform = context.platform;
    BusyIndicator& pointer = context.busyPointer();
    RunSink sink(context);
    SinkReporter reporter(*sink);
    ErrorTrap trap(reporter, location);
    RunOpening opening(context, trap, *sink, sink.refused());

    // When the run cannot begin, nothing more is done.
    if (!opening.begin(Steps::kBusy)) {
        return;
    }
    const RunDescription& atStart = context.run.current();
    // A missing marker or a lack of input files refuses the run with its message, and the opening
    // is ended.
    if (opening.refuses(Steps::kNoMarkers, Steps::kNoMarkersRefusal,
                        atStart.startMarker.isEmpty() || atStart.endMarker.isEmpty(),
                        kFillOutMarkersMessage) ||
        opening.refusesWithoutFiles(Steps::kNoFiles, Steps::kNoFilesRefusal)) {
        opening.end();
        return;
    }
    opening.clearRows(Steps::kClear);
    opening.setUpColumns(Steps::kColumns);

    // The markers are taken anew for every file, when its text begins.
    std::optional<StretchFinder> finder;
    // The walk's hooks below run for each file, archive member and block in turn; the finder they
    // share is emptied whenever a new text begins.
    FileWalk walk;
    walk.shareStep = Steps::kShare;
    walk.pathStep = Steps::kRow;
    walk.readStep = Steps::kRead;
    walk.decodeBytes = true;
    walk.beforeFile = [&](qsizetype) {
        trap.step(Steps::kPointer, [&] { pointer.setBusyPointer(true); });
    };
    walk.afterPath = [&](const QString* path) {
        if (path != nullptr) {
            trap.step(Steps::kShowFile, [&] { ShowProcessingFile(host, *path); });
        }
        // Events are let through before each file, so a request to end the run is seen here; the
        // busy pointer is reset before ending.
        platform.events.yield();
        if (context.ending()) {
            pointer.setBusyPointer(false);
            return FileStep::EndRun;
        }
        // Resetting makes the first block of the file build a finder, so no fragment of the
        // previous file carries over.
        finder.reset();
        return FileStep::Read;
    };
    walk.beforeMember = [&](const QString& path, const QString& member) {
        trap.step(Steps::kShowFile, [&] { ShowProcessingMember(host, path, member); });
        // Each member is a text of its own, so no stretch spans two members.
        finder.reset();
    };
    walk.onBlock = [&](const TextBlock& block, const QString& path, const InputAtHand&) {
        bool fits = true;
        trap.step(Steps::kFeed, [&] {
            // The markers and case setting are read from the run description as it stands at the
            // file's first block.
            if (!finder) {
                const RunDescription& now = context.run.current();
                finder.emplace(now.startMarker, now.endMarker, now.search.matchCase);
            }
            finder->feed(block.text, [&](QStringView stretch) {
                // An empty stretch is not given to the sink.
                if (!stretch.isEmpty()) {
                    trap.step(Steps::kGive, [&] { sink->result(stretch, path); });
                }
            });
            // An open stretch is a result to come, and counts as one.
            fits = sink->roomFor(2 * finder->keptUnits());
        });
        return fits;
    };
    // After each file the busy pointer and the progress display are reset, and the walk goes on.
    walk.afterFile = [&](qsizetype) {
        trap.step(Steps::kPointerBack, [&] { pointer.setBusyPointer(false); });
        trap.step(Steps::kProgressBack, [&] {
            host.setProgressValue(0);
            host.setProgressText(kProgressRestCaption);
        });
        return true;
    };
    // WalkInputFiles calls the hooks above, and the opening is ended once it returns.
    WalkInputFiles(context, trap, sink, walk);
    opening.end();
}

}  // namespace tallowin
