#include "extract/betweenmarkers.h"

#include <optional>

#include "core/errortrap.h"
#include "core/textsearch.h"
#include "extract/inputwalk.h"

using namespace Qt::StringLiterals;

namespace tallowin {

std::vector<QStringView> FindStretchesBetweenMarkers(QStringView text, QStringView startMarker,
                                                     QStringView endMarker) {
    std::vector<QStringView> stretches;
    // Without an end marker nothing is ever cut off, and the one piece is never examined.
    if (text.isEmpty() || endMarker.isEmpty()) {
        return stretches;
    }
    const FoldedNeedle start(startMarker);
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
        pieceStart = cut + endMarker.size();
    }
    return stretches;
}

StretchFinder::StretchFinder(QStringView startMarker, QStringView endMarker)
    : m_start(startMarker), m_end(endMarker) {}

void StretchFinder::keepOpenFragment(qsizetype pieceStart) {
    const qsizetype size = m_pending.size();
    // Every end marker that starts before m_endFrom has been found.
    m_endFrom = qMax(pieceStart, size - m_end.size() + 1);
    const QStringView open = QStringView(m_pending).sliced(pieceStart);
    const qsizetype found = m_start.indexIn(open);
    // Without a start marker yet, one may still begin in the last units; with one, the
    // fragment runs from it.
    qsizetype keepFrom =
        found >= 0 ? pieceStart + found : qMax(pieceStart, size - m_start.folded().size() - 1);
    keepFrom = qMin(keepFrom, m_endFrom);
    if (keepFrom > 0 && keepFrom < size &&
        QChar::isLowSurrogate(m_pending.at(keepFrom).unicode())) {
        --keepFrom;  // a surrogate pair stays whole
    }
    if (keepFrom > 0) {
        m_pending.remove(0, keepFrom);
        m_endFrom -= keepFrom;
    }
}

QStringList ExtractBetweenMarkers(QStringView text, QStringView startMarker,
                                  QStringView endMarker) {
    QStringList results;
    for (QStringView stretch : FindStretchesBetweenMarkers(text, startMarker, endMarker)) {
        results.append(stretch.toString());
    }
    return results;
}

void RunBetweenMarkers(ExtractionContext& context, MarkerWindow& window, const QString& location) {
    ExtractionHost& host = context.host;
    Platform& platform = context.platform;
    RunSink sink(context);
    SinkReporter reporter(*sink);
    ErrorTrap trap(reporter, location);

    if (trap.test(100, [&] { return context.isBusy || sink.refused(); })) {
        return;
    }
    context.isBusy = true;
    if (trap.test(102,
                  [&] { return window.startMarker().isEmpty() || window.endMarker().isEmpty(); })) {
        trap.step(104, [&] { sink->refusal(kFillOutMarkersMessage); });
        context.isBusy = false;
        return;
    }
    if (trap.test(106, [&] { return host.inputFileList().isEmpty(); })) {
        trap.step(108, [&] { sink->refusal(kNoFilesMessage); });
        context.isBusy = false;
        return;
    }
    trap.step(110, [&] { sink->clear(); });
    trap.step(112, [&] { SetUpResultColumns(host); });

    // The markers are taken anew for every file, when its text begins.
    std::optional<StretchFinder> finder;
    FileWalk walk;
    walk.shareStep = 116;
    walk.pathStep = 118;
    walk.readStep = 122;
    walk.decodeBytes = true;
    walk.beforeFile = [&](qsizetype) { trap.step(114, [&] { window.setBusyPointer(true); }); };
    walk.afterPath = [&](const QString* path) {
        if (path != nullptr) {
            trap.step(120, [&] { ShowProcessingFile(host, *path); });
        }
        platform.events.yield();
        if (window.programEnding()) {
            window.setBusyPointer(false);
            return FileStep::EndRun;
        }
        finder.reset();
        return FileStep::Read;
    };
    walk.beforeMember = [&](const QString& path, const QString& member) {
        trap.step(120, [&] { ShowProcessingMember(host, path, member); });
        finder.reset();
    };
    walk.onBlock = [&](const TextBlock& block, const QString& path, const InputAtHand&) {
        bool fits = true;
        trap.step(124, [&] {
            if (!finder) {
                finder.emplace(window.startMarker(), window.endMarker());
            }
            finder->feed(block.text, [&](QStringView stretch) {
                if (!stretch.isEmpty()) {
                    trap.step(126, [&] { sink->result(stretch, path); });
                }
            });
            // An open stretch is a result to come, and counts as one.
            fits = sink->roomFor(2 * finder->keptUnits());
        });
        return fits;
    };
    walk.afterFile = [&](qsizetype) {
        trap.step(128, [&] { window.setBusyPointer(false); });
        trap.step(130, [&] {
            host.setProgressValue(0);
            host.setProgressText(kProgressRestCaption);
        });
        return true;
    };
    WalkInputFiles(context, trap, sink, walk);
    context.isBusy = false;
}

}  // namespace tallowin
