#pragma once

#include <QString>
#include <QStringView>

#include "core/rowfilters.h"
#include "core/rowlist.h"
#include "platform/platform.h"
#include "platform/roles.h"

namespace tallowin {

inline const QString kRemoveContainingPrompt =
    QStringLiteral("Remove results containing this text: ");
inline const QString kRemoveNotContainingPrompt =
    QStringLiteral("Remove results not containing this text: ");
inline const QString kNoResultsToRemoveMessage = QStringLiteral("There are no results to remove.");
inline const QString kCopyingToClipboardCaption =
    QStringLiteral("Copying text to clipboard.. please wait..");

inline const QString kRemovingResultsCaption = QStringLiteral("Removing results: ");

using RowFilter = qsizetype (*)(RowList& list, QStringView filterText, const SearchOptions& options,
                                const FilterProgress& progress);

using FieldRowFilter = qsizetype (*)(RowList& list, int fieldColumn, QStringView filterText,
                                     const SearchOptions& options, const FilterProgress& progress);

// The filter for each layout of the results table: one column, or source path and result; and
// for one field column of a table of records, when the filters are to test that field only.
struct ResultRowFilters {
    RowFilter oneColumn;
    RowFilter twoColumns;
    FieldRowFilter inField = nullptr;
};

// Asks for a text and removes the result rows its filters pick under the search options,
// telling the layout from the first row; with a `fieldColumn` of a table of records (and an
// inField filter), that field is tested whatever the layout. An empty or cancelled answer does
// nothing; a regular expression that does not compile is refused with a message, nothing
// removed; rows kept because the expression needs too much work on them are counted in a
// message. A filter never yields, so the bar is shown at once.
void RemoveResultsByText(Results& results, ProgressDisplay& progress, BusyIndicator& busy,
                         Platform& platform, const QString& location, const QString& prompt,
                         const ResultRowFilters& filters, const SearchOptions& options = {},
                         int fieldColumn = -1);

// "Remove Results Containing X" and "Remove Results Not Containing X": only the extracted
// text is tested, never the source path; of a table of records, only the field of
// `fieldColumn` when it is one of its field columns (-1: the whole record).
void RemoveResultsContaining(Results& results, ProgressDisplay& progress, BusyIndicator& busy,
                             Platform& platform, const QString& location,
                             const SearchOptions& options = {}, int fieldColumn = -1);
void RemoveResultsNotContaining(Results& results, ProgressDisplay& progress, BusyIndicator& busy,
                                Platform& platform, const QString& location,
                                const SearchOptions& options = {}, int fieldColumn = -1);

// "Copy Results To Clipboard": the checked rows as aligned text, then a message saying
// whether the clipboard took it.
void CopyResultsToClipboard(Results& results, ProgressDisplay& progress, BusyIndicator& busy,
                            Platform& platform, const QString& location);

}  // namespace tallowin
