#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "core/textsearch.h"
#include "extract/extractionrun.h"

namespace tallowin {

inline const QString kFillOutMarkersMessage = QStringLiteral(
    "Fill out starting text (or character) and fill out ending text (or character).");

// Every stretch of `text` that runs from a start marker up to the next end marker. The text is
// cut at every occurrence of the end marker (matched with case); in each piece but the last,
// the stretch runs from the first start marker (matched ignoring case, unless `matchCase`) to
// the end of the piece. The stretches are views into `text`, in the order they occur.
std::vector<QStringView> FindStretchesBetweenMarkers(QStringView text, QStringView startMarker,
                                                     QStringView endMarker, bool matchCase = false);

// The same stretches for a text given piece by piece (blocks of whole lines, in order): only the
// open fragment is kept, so memory follows the longest fragment, not the text.
class StretchFinder {
public:
    StretchFinder(QStringView startMarker, QStringView endMarker, bool matchCase = false);

    // Adds the next piece of the text; `onStretch(QStringView)` receives every stretch the
    // piece completes, valid only during the call.
    template <typename OnStretch>
    void feed(QStringView text, OnStretch&& onStretch) {
        if (m_end.isEmpty()) {
            return;
        }
        m_pending.append(text);
        qsizetype pieceStart = 0;
        for (;;) {
            const qsizetype cut = m_end.indexIn(m_pending, m_endFrom);
            if (cut < 0) {
                break;
            }
            const QStringView piece = QStringView(m_pending).sliced(pieceStart, cut - pieceStart);
            const qsizetype found = m_start.indexIn(piece);
            if (found >= 0) {
                onStretch(piece.sliced(found));
            }
            pieceStart = cut + m_end.size();
            m_endFrom = pieceStart;
        }
        keepOpenFragment(pieceStart);
    }

    // How many units of the text are kept: the open fragment, or the end of what was fed.
    qsizetype keptUnits() const { return m_pending.size(); }

private:
    void keepOpenFragment(qsizetype pieceStart);

    LiteralNeedle m_start;
    ExactNeedle m_end;
    QString m_pending;        // the text from where the open piece may still matter
    qsizetype m_endFrom = 0;  // where the next search for the end marker starts
};

// The same stretches as texts of their own.
QStringList ExtractBetweenMarkers(QStringView text, QStringView startMarker, QStringView endMarker,
                                  bool matchCase = false);

// "Start Extracting" of the marker window: every stretch of every input file between the
// run's markers (taken anew for every file), each file's whole text scanned at once, into the
// results table through AddResult. The context's pointer is the marker window's own.
void RunBetweenMarkers(ExtractionContext& context, const QString& location);

}  // namespace tallowin
