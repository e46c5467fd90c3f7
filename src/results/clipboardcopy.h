#pragma once

#include <QString>
#include <vector>

#include "core/rowlist.h"
#include "platform/platform.h"

namespace tallowin {

inline constexpr int kClipboardAttempts = 1000;

inline const QString kClipboardCopiedMessage = QStringLiteral(
    "Results have been copied to the clipboard.\r\rClick a text area where you normally type and "
    "press Ctrl+V to paste the clipboard.");
inline const QString kClipboardFailedMessage =
    QStringLiteral("The results could not be copied to the clipboard.");
inline const QString kNoResultsToCopyMessage = QStringLiteral("There are no results to copy.");

// The aligned text of the list's checked rows: every column but the last padded with spaces
// to the widest cell of that column over all rows (checked or not), a TAB between columns,
// trailing spaces trimmed, CR LF after every line, no caption line. The list may change
// while `events` yields; rows that are gone by then are not copied. A stop of `operation`
// after any yield throws OperationStopped.
QString TableClipboardText(const RowList& list, EventYield& events,
                           const LongOperation* operation = nullptr);

// The same layout for the rows at the given ascending positions, whatever their check marks,
// with the widths taken over those rows only ("Copy Selected").
QString ClipboardTextOfRows(const RowList& list, const std::vector<qsizetype>& rows);

// Empty the clipboard, or put the text on it as plain text, trying again at once while an
// attempt fails, at most kClipboardAttempts times; true when an attempt succeeded.
bool ClipboardClearWithRetry(Clipboard& clipboard);
bool ClipboardSetTextWithRetry(Clipboard& clipboard, const QString& text);

// What became of a copy: done, nothing to copy (a list without rows leaves the clipboard as
// it was), stopped (the clipboard is left as it was), or why not.
struct ClipboardCopy {
    bool copied = true;
    QString failureReason;
    bool stopped = false;
    bool nothingToCopy = false;

    // The message that closes the copy command.
    QString message() const;
};

// Puts the aligned text of the list's checked rows on the clipboard, unless `operation` is
// stopped before the text is complete.
ClipboardCopy CopyTableToClipboard(const RowList& list, Platform& platform,
                                   const LongOperation* operation = nullptr);

}  // namespace tallowin
