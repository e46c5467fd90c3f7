#include "extract/betweenmarkers.h"

#include "extract/readahead.h"

#include "core/casefold.h"
#include "core/errortrap.h"
#include "core/textfilereader.h"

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
    qsizetype pieceStart = 0;
    for (;;) {
        const qsizetype cut = text.indexOf(endMarker, pieceStart, Qt::CaseSensitive);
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
    ErrorTrap trap(platform.errors, location);

    if (trap.test(100, [&] { return context.isBusy; })) {
        return;
    }
    context.isBusy = true;
    if (trap.test(102,
                  [&] { return window.startMarker().isEmpty() || window.endMarker().isEmpty(); })) {
        trap.step(104, [&] { ShowMessage(platform, kFillOutMarkersMessage); });
        context.isBusy = false;
        return;
    }
    if (trap.test(106, [&] { return host.inputFileList().isEmpty(); })) {
        trap.step(108, [&] { ShowMessage(platform, kNoFilesMessage); });
        context.isBusy = false;
        return;
    }
    trap.step(110, [&] { host.resultTable().clearRows(); });
    trap.step(112, [&] { SetUpResultColumns(host); });

    const qsizetype fileCount = host.inputFileList().size();
    ReadAhead readAhead;
    for (qsizetype i = 0; i < fileCount; ++i) {
        trap.step(114, [&] { window.setBusyPointer(true); });
        trap.step(116, [&] { ShowShareOfFilesBegun(host, i); });
        QString path;
        const bool haveRow = trap.step(118, [&] { path = InputFileAt(host, i); });
        if (haveRow) {
            trap.step(120, [&] { ShowProcessingFile(host, path); });
        }
        platform.events.yield();
        if (window.programEnding()) {
            window.setBusyPointer(false);
            break;
        }
        QString text;
        // Read on another thread (the window stays live meanwhile); only the text is used.
        if (haveRow &&
            trap.step(122, [&] { text = readAhead.take(path, platform.events).text(); })) {
            readAhead.startAfter(host.inputFileList(), i, fileCount);
            std::vector<QStringView> stretches;
            trap.step(124, [&] {
                stretches =
                    FindStretchesBetweenMarkers(text, window.startMarker(), window.endMarker());
            });
            for (QStringView stretch : stretches) {
                if (!stretch.isEmpty()) {
                    trap.step(126, [&] { AddResult(host, stretch, path); });
                }
            }
        }
        trap.step(128, [&] { window.setBusyPointer(false); });
        trap.step(130, [&] {
            host.setProgressValue(0);
            host.setProgressText(kProgressRestCaption);
        });
    }
    context.isBusy = false;
}

}  // namespace tallowin
