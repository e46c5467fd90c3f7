#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "extract/extractionrun.h"

namespace tallowin {

inline const QString kFillOutMarkersMessage = QStringLiteral(
    "Fill out starting text (or character) and fill out ending text (or character).");

// Every stretch of `text` that runs from a start marker up to the next end marker. The text is
// cut at every occurrence of the end marker (matched with case); in each piece but the last,
// the stretch runs from the first start marker (matched ignoring case) to the end of the piece.
// The stretches are views into `text`, in the order they occur.
std::vector<QStringView> FindStretchesBetweenMarkers(QStringView text, QStringView startMarker,
                                                     QStringView endMarker);

// The same stretches as texts of their own.
QStringList ExtractBetweenMarkers(QStringView text, QStringView startMarker, QStringView endMarker);

// What the marker run needs of its window besides the main window: the two marker fields,
// read anew for every file, and the window's own pointer.
class MarkerWindow {
public:
    virtual ~MarkerWindow() = default;
    virtual QString startMarker() const = 0;
    virtual QString endMarker() const = 0;
    virtual void setBusyPointer(bool busy) = 0;
    // True once the program is ending; a run then stops at its next yield.
    virtual bool programEnding() const { return false; }
};

// "Start Extracting" of the marker window: every stretch of every input file, each file's
// whole text scanned at once, into the results table through AddResult.
void RunBetweenMarkers(ExtractionContext& context, MarkerWindow& window, const QString& location);

}  // namespace tallowin
