/*
 * Carries out the results commands that remove rows by a typed text and that copy the table to the
 * clipboard. Each command runs its steps through an ErrorTrap under the command's location and a
 * step number. Each command sets the busy pointer before its work and clears it at the end. The
 * two removal commands only pick a set of filters and hand them to RemoveResultsByText, which
 * chooses one of them by the table's layout.
 */
#include "results/resultcommands.h"

#include "core/errortrap.h"
#include "core/rowfilters.h"
#include "core/textmatcher.h"
#include "platform/longoperation.h"
#include "results/clipboardcopy.h"

namespace tallowin {

using namespace Qt::StringLiterals;

void RemoveResultsByText(Results& results, ProgressDisplay& progress, BusyIndicator& busy,
                         Platform& platform, const QString& location, const QString& prompt,
                         const ResultRowFilters& filters, const SearchOptions& options,
                         int fieldColumn) {
    RowList& table = results.resultTable();
    ErrorTrap trap(platform.errors, location);
    QString text;
    trap.step(100, [&] { text = AskText(platform, prompt); });
    // An empty answer ends the command before the busy pointer is set, so there is nothing to
    // restore.
    if (trap.test(102, [&] { return text.isEmpty(); })) {
        return;
    }
    // The text is checked against the options before any row is touched; a refusal is shown and no
    // row is removed.
    if (const QString refusal = UnusableSearchText(text, options); !refusal.isEmpty()) {
        ShowMessage(platform, refusal);
        return;
    }
    qsizetype undecided = 0;
    trap.step(104, [&] { busy.setBusyPointer(true); });
    // Millions of rows take a while: the bar shows how many have been tested.
    bool progressShown = false;
    // The filter calls this with the rows tested so far and the total; for example, 250000 of
    // 1000000 shows 25% with both counts grouped. progressShown lets the bar be reset afterwards
    // only when it was moved.
    const FilterProgress filterProgress = [&](qsizetype tested, qsizetype total) {
        progressShown = true;
        progress.showProgressNow(
            double(tested) / double(total) * 100.0,
            kRemovingResultsCaption + GroupedNumber(tested) + u" of "_s + GroupedNumber(total));
    };
    // The field filter is used only when one is given, the table holds records and the column
    // index lies within its field columns; otherwise the layout of the first row decides.
    const bool inField = filters.inField != nullptr && table.holdsRecords() && fieldColumn >= 0 &&
                         fieldColumn < table.fieldColumnTotal();
    if (trap.test(106, [&] { return !table.isEmpty(); })) {
        int subItems = -1;
        // The first row's sub-item count gives the layout: 0 means one column, and 1 means source
        // path and result. Any other count matches no filter, so no row is removed.
        trap.step(108, [&] { subItems = table.subItemCount(0); });
        if (inField) {
            trap.step(109, [&] {
                undecided = filters.inField(table, fieldColumn, text, options, filterProgress);
            });
        } else if (trap.test(110, [&] { return subItems == 0; })) {
            trap.step(112,
                      [&] { undecided = filters.oneColumn(table, text, options, filterProgress); });
        } else if (trap.test(114, [&] { return subItems == 1; })) {
            trap.step(
                116, [&] { undecided = filters.twoColumns(table, text, options, filterProgress); });
        }
        if (progressShown) {
            progress.showProgressNow(0, kProgressRestCaption);
        }
        // undecided counts the rows a filter kept without deciding. For example, 1 gives "1 result
        // was kept: … on it."
        if (undecided > 0) {
            ShowMessage(platform, GroupedNumber(undecided) +
                                      (undecided == 1 ? u" result was"_s : u" results were"_s) +
                                      u" kept: the regular expression needs too much work on "_s +
                                      (undecided == 1 ? u"it."_s : u"them."_s));
        }
    } else {
        trap.step(118, [&] { ShowMessage(platform, kNoResultsToRemoveMessage); });
    }
    trap.step(120, [&] { busy.setBusyPointer(false); });
}

void RemoveResultsContaining(Results& results, ProgressDisplay& progress, BusyIndicator& busy,
                             Platform& platform, const QString& location,
                             const SearchOptions& options, int fieldColumn) {
    // The braces fill oneColumn, twoColumns and inField in that order.
    RemoveResultsByText(
        results, progress, busy, platform, location, kRemoveContainingPrompt,
        {&RemoveRowsContaining, &RemoveRowsContainingInSecondColumn, &RemoveRowsContainingInField},
        options, fieldColumn);
}

void RemoveResultsNotContaining(Results& results, ProgressDisplay& progress, BusyIndicator& busy,
                                Platform& platform, const QString& location,
                                const SearchOptions& options, int fieldColumn) {
    RemoveResultsByText(results, progress, busy, platform, location, kRemoveNotContainingPrompt,
                        {&RemoveRowsNotContaining, &RemoveRowsNotContainingInSecondColumn,
                         &RemoveRowsNotContainingInField},
                        options, fieldColumn);
}

void CopyResultsToClipboard(Results& results, ProgressDisplay& progress, BusyIndicator& busy,
                            Platform& platform, const QString& location) {
    ErrorTrap trap(platform.errors, location);
    // Until the copy has run, a failure of it is what the closing message has to tell.
    ClipboardCopy copy{false, u"The error reported before stopped the copy."_s};
    LongOperation operation(platform.operations);
    trap.step(100, [&] { progress.setProgressText(kCopyingToClipboardCaption); });
    trap.step(102, [&] { busy.setBusyPointer(true); });
    trap.step(104,
              [&] { copy = CopyTableToClipboard(results.resultTable(), platform, &operation); });
    // A stopped copy shows no message here. Its ending is reported by endStopped, after the
    // pointer and the caption have been put back.
    if (!copy.stopped) {
        trap.step(106, [&] { ShowMessage(platform, copy.message()); });
    }
    trap.step(108, [&] { busy.setBusyPointer(false); });
    trap.step(110, [&] { progress.setProgressText(kProgressRestCaption); });
    if (copy.stopped) {
        operation.endStopped(u"Stopped: the clipboard was not changed."_s);
    }
}

}  // namespace tallowin
