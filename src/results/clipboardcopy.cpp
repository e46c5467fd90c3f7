/*
 * Builds the clipboard text of result rows and puts it on the clipboard. Column widths are
 * measured in one pass, then each row is appended by AppendRowLine, which pads every column but
 * the last and ends the line with CR LF. Because the list may shrink while a yield runs, every
 * access re-checks the row against list.size(). CopyTableToClipboard ties the steps together: it
 * refuses an empty list, builds the text and turns a stop into a result, then clears the clipboard
 * and sets the text, each with immediate retries.
 */
#include "results/clipboardcopy.h"

#include <vector>

#include "platform/timeslicedyield.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// The longest cell of each column in UTF-16 units (captions not counted), over every row
// whatever its check mark.
std::vector<qsizetype> CellColumnWidths(const RowList& list, int columns, StoppableYield& yield) {
    std::vector<qsizetype> widths(size_t(columns), 0);
    for (qsizetype i = 0; i < list.size(); ++i) {
        for (int k = 0; k < columns && i < list.size(); ++k) {
            // A yield may let the list lose rows, so the index is checked again before the cell is
            // read.
            yield();
            if (i < list.size()) {
                widths[size_t(k)] = qMax(widths[size_t(k)], list.cellLength(i, k));
            }
        }
    }
    return widths;
}

void AppendRowLine(QString& text, const RowList& list, qsizetype index,
                   const std::vector<qsizetype>& widths, StoppableYield& yield, QString& cell) {
    const qsizetype lineStart = text.size();
    for (size_t k = 0; k < widths.size(); ++k) {
        yield();
        if (index >= list.size()) {
            // Dropping the partial line means the row is left out entirely, rather than copied
            // with some of its cells missing.
            text.truncate(lineStart);  // the row went away: no half line
            return;
        }
        const qsizetype cellStart = text.size();
        text.append(list.cellTextInto(index, int(k), cell));
        const qsizetype cellLength = text.size() - cellStart;
        if (k + 1 < widths.size()) {
            // Example: a column of width 5 and the cell "ab" (length 2) get 3 spaces, then a TAB;
            // the last column is never padded.
            if (widths[k] > cellLength) {
                text.resize(text.size() + (widths[k] - cellLength), u' ');
            }
            text.append(u'\t');
        }
    }
    // The last column is unpadded, so any spaces left at the line end come from the last cell's
    // own text; they are cut back to the line start at most.
    qsizetype end = text.size();
    while (end > lineStart && text.at(end - 1) == u' ') {
        --end;
    }
    text.truncate(end);
    text.append(u"\r\n"_s);
}

}  // namespace

QString TableClipboardText(const RowList& list, EventYield& events,
                           const LongOperation* operation) {
    StoppableYield yield(events, operation);
    const RowList::Hold hold(list, RowList::Use::Reading);
    const int columns = list.columnTotal();
    const std::vector<qsizetype> widths = CellColumnWidths(list, columns, yield);
    QString text;
    QString cell;  // one decoding buffer for every cell
    for (qsizetype i = 0; i < list.size(); ++i) {
        yield();
        // The row is checked again after the yield, and only rows with their check mark on are
        // copied; the widths still count every row.
        if (i < list.size() && list.isChecked(i)) {
            AppendRowLine(text, list, i, widths, yield, cell);
        }
    }
    return text;
}

QString ClipboardTextOfRows(const RowList& list, const std::vector<qsizetype>& rows) {
    NoEventYield events;
    StoppableYield yield(events, nullptr);
    const int columns = list.columnTotal();
    // The widths cover only the requested rows, so copying a selection aligns to its own cells and
    // not to the whole table.
    std::vector<qsizetype> widths(size_t(columns), 0);
    for (const qsizetype row : rows) {
        for (int k = 0; k < columns && row < list.size(); ++k) {
            widths[size_t(k)] = qMax(widths[size_t(k)], list.cellLength(row, k));
        }
    }
    QString text;
    QString cell;
    for (const qsizetype row : rows) {
        if (row >= 0 && row < list.size()) {
            AppendRowLine(text, list, row, widths, yield, cell);
        }
    }
    return text;
}

bool ClipboardClearWithRetry(Clipboard& clipboard) {
    // Attempts follow one another without any wait, up to kClipboardAttempts.
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        if (clipboard.clear()) {
            return true;
        }
    }
    return false;
}

bool ClipboardSetTextWithRetry(Clipboard& clipboard, const QString& text) {
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        if (clipboard.setText(text)) {
            return true;
        }
    }
    return false;
}

QString ClipboardCopy::message() const {
    if (nothingToCopy) {
        return kNoResultsToCopyMessage;
    }
    // On failure, the reason follows the fixed message after two CR separators, which mark an
    // empty line between them.
    return copied ? kClipboardCopiedMessage : kClipboardFailedMessage + u"\r\r"_s + failureReason;
}

ClipboardCopy CopyTableToClipboard(const RowList& list, Platform& platform,
                                   const LongOperation* operation) {
    if (list.isEmpty()) {
        // Copied is false and nothingToCopy is true; the clipboard is never touched.
        return {false, {}, false, true};
    }
    QString text;
    try {
        text = TableClipboardText(list, platform.events, operation);
    } catch (const OperationStopped&) {
        // A stop comes while the text is still being built, before the clipboard is cleared, so
        // the clipboard is left as it was.
        return {false, {}, true};
    }
    // The result of clearing is ignored; only setting the text decides success.
    ClipboardClearWithRetry(platform.clipboard);
    if (!ClipboardSetTextWithRetry(platform.clipboard, text)) {
        return {false, u"The clipboard did not take the text in "_s +
                           QString::number(kClipboardAttempts) +
                           u" attempts; another program may be holding it."_s};
    }
    // The default value means the rows were copied.
    return {};
}

}  // namespace tallowin
