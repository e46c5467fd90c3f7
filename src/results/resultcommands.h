#pragma once

#include <QString>
#include <QStringView>

#include "core/listviewmodel.h"
#include "core/rowfilters.h"
#include "platform/platform.h"

namespace tallowin {

inline const QString kRemoveContainingPrompt =
    QStringLiteral("Remove results containing this text: ");
inline const QString kRemoveNotContainingPrompt =
    QStringLiteral("Remove results not containing this text: ");
inline const QString kNoResultsToRemoveMessage = QStringLiteral("There are no results to remove.");
inline const QString kCopyingToClipboardCaption =
    QStringLiteral("Copying text to clipboard.. please wait..");

// What the result commands need of the window that shows the results table.
class ResultWindow {
public:
    virtual ~ResultWindow() = default;
    virtual ListViewModel& resultTable() = 0;
    virtual void setBusyPointer(bool busy) = 0;
    virtual void setProgressText(const QString& text) = 0;
    // Shows the bar at once, without running the window's events (a filter never yields).
    virtual void showProgressNow(double percent, const QString& text) {
        (void)percent;
        (void)text;
    }
};

inline const QString kRemovingResultsCaption = QStringLiteral("Removing results: ");

using RowFilter = void (*)(ListViewModel& list, QStringView filterText,
                           const FilterProgress& progress);

// The filter for each layout of the results table: one column, or source path and result.
struct ResultRowFilters {
    RowFilter oneColumn;
    RowFilter twoColumns;
};

// Asks for a text and removes the result rows its filters pick, telling the layout from the
// first row. An empty or cancelled answer does nothing.
void RemoveResultsByText(ResultWindow& window, Platform& platform, const QString& location,
                         const QString& prompt, const ResultRowFilters& filters);

// "Remove Results Containing X" and "Remove Results Not Containing X": only the extracted
// text is tested, never the source path.
void RemoveResultsContaining(ResultWindow& window, Platform& platform, const QString& location);
void RemoveResultsNotContaining(ResultWindow& window, Platform& platform, const QString& location);

// "Copy Results To Clipboard": the checked rows as aligned text, then a message saying
// whether the clipboard took it.
void CopyResultsToClipboard(ResultWindow& window, Platform& platform, const QString& location);

}  // namespace tallowin
