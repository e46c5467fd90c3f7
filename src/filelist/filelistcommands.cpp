/*
 * Implements the input file list's menu, drop and drag commands. Each command takes a
 * FileListContext, asks the user through the platform's dialogs or prompts, and appends rows to or
 * removes rows from the list it returns. Steps that can fail run through an ErrorTrap built from
 * the caller's location, each tagged with its own step number. Commands that may add many files
 * run inside AddFilesStoppably, so a stop keeps what was added and reports the count. The busy
 * pointer is set around folder scans and removals, and the commands that remove rows do nothing
 * while it shows.
 */
#include "filelist/filelistcommands.h"

#include "core/errortrap.h"
#include "core/inputreader.h"
#include "core/paths.h"
#include "core/rowfilters.h"
#include "filelist/fileattributes.h"
#include "filelist/filelistloader.h"
#include "filelist/folderscan.h"
#include "platform/dialogs.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// First everything read as CSV: plain and compressed CSV files and archives, whose members are
// read; then plain CSV files only, then every file.
QStringList CsvFilters() {
    // The first filter holds *.csv, then *.csv.<suffix> for each compression suffix, then the
    // archive name patterns, all joined by spaces inside one filter string.
    QStringList patterns{u"*.csv"_s};
    for (const QString& suffix : CompressionSuffixes()) {
        patterns.append(u"*.csv."_s + suffix);
    }
    patterns.append(ArchiveNamePatterns());
    return {u"CSV Files and Archives ("_s + patterns.join(u' ') + u')', u"CSV Files (*.csv)"_s,
            kAllFilesFilter};
}
// A list file may have any name, so its dialog offers only the all-files filter.
const QStringList kAllFilesFilters{kAllFilesFilter};
const QString kDefaultExtension = u"csv"_s;
// A dropped folder adds every file of its tree, not only CSV files.
const QString kEveryFilePattern = u"*.*"_s;

}  // namespace

void AddFilesStoppably(FileListContext& context,
                       const std::function<void(const LongOperation*)>& adding) {
    LongOperation operation(context.platform.operations);
    // The size before adding lets the stop message count only this command's rows. For example, 10
    // rows before and 13 at the stop gives "Stopped: 3 files added."
    const qsizetype before = context.list().size();
    try {
        adding(&operation);
    } catch (const OperationStopped&) {
        // qMax keeps the count from going negative if the list became shorter than it was at the
        // start.
        const qsizetype added = qMax<qsizetype>(0, context.list().size() - before);
        operation.endStopped(u"Stopped: "_s + GroupedNumber(added) +
                             (added == 1 ? u" file added."_s : u" files added."_s));
    }
}

void AddCsvFiles(FileListContext& context, const QString& location) {
    ErrorTrap trap(context.platform.errors, location);
    QStringList chosen;
    trap.step(100,
              [&] { chosen = context.platform.dialogs.openFiles(kAddFilesTitle, CsvFilters()); });
    for (const QString& path : std::as_const(chosen)) {
        trap.step(102, [&] { context.list().appendRow(NormalizePath(path)); });
    }
}

void LoadListOfFiles(FileListContext& context, const QString& location) {
    ErrorTrap trap(context.platform.errors, location);
    trap.step(100, [&] { ShowMessage(context.platform, kListFileFormatMessage); });
    QStringList chosen;
    trap.step(102, [&] {
        chosen = context.platform.dialogs.openFiles(kAddFilesTitle, kAllFilesFilters);
    });
    // All chosen list files load in one stoppable operation, so a stop also skips the files not
    // yet read, and the count covers every file read so far.
    AddFilesStoppably(context, [&](const LongOperation* operation) {
        for (const QString& path : std::as_const(chosen)) {
            trap.step(104, [&] {
                LoadFileListFromTextFile(context.platform, context.list(), NormalizePath(path),
                                         operation);
            });
        }
    });
}

void AddAllFilesInFolder(FileListContext& context, const QString& location) {
    Platform& platform = context.platform;
    ErrorTrap trap(platform.errors, location);
    QString extension;
    trap.step(100, [&] {
        extension = AskText(platform, kExtensionPrompt,
                            platform.settings.read(kExtensionKey, kDefaultExtension));
    });
    // An empty answer ends the command before anything is saved, so the stored extension keeps its
    // last value.
    if (extension.isEmpty()) {
        return;
    }
    // The extension is saved before the folder is asked for, so it is kept even if the folder
    // dialog is cancelled.
    trap.step(102, [&] { platform.settings.write(kExtensionKey, extension); });
    QString folder;
    trap.step(104, [&] {
        folder = platform.dialogs.browseFolder(kSelectFolderTitle,
                                               platform.settings.read(kLastFolderKey, QString()));
    });
    if (folder.isEmpty()) {
        return;
    }
    trap.step(106, [&] { platform.settings.write(kLastFolderKey, folder); });
    // While the pointer shows, RemoveFilenames, ClearFileList and RemoveFileRow do nothing.
    trap.step(108, [&] { context.busy.setBusyPointer(true); });
    AddFilesStoppably(context, [&](const LongOperation* operation) {
        trap.step(110, [&] {
            // The pattern is "*." plus the answer, so an answer of * gives *.* and csv gives
            // *.csv.
            AddFilesInFolderTree(context.list(), folder, u"*."_s + extension, platform.events,
                                 platform.errors, operation);
        });
    });
    // A stop is caught inside AddFilesStoppably, so this step still runs and the pointer is reset
    // after a stopped scan.
    trap.step(112, [&] { context.busy.setBusyPointer(false); });
}

void RemoveFilenames(FileListContext& context, RemoveWhen when, const QString& location) {
    if (context.busy.isBusyPointer()) {
        return;
    }
    ErrorTrap trap(context.platform.errors, location);
    QString text;
    trap.step(100, [&] {
        text = AskText(context.platform, when == RemoveWhen::Containing
                                             ? kRemoveEntriesContainingPrompt
                                             : kRemoveEntriesNotContainingPrompt);
    });
    // The busy pointer is checked again after the prompt returns, so a pointer that was set while
    // the prompt was open also stops the removal.
    if (text.isEmpty() || context.busy.isBusyPointer()) {
        return;
    }
    trap.step(102, [&] { context.busy.setBusyPointer(true); });
    trap.step(104, [&] {
        if (when == RemoveWhen::Containing) {
            RemoveRowsContaining(context.list(), text);
        } else {
            RemoveRowsNotContaining(context.list(), text);
        }
    });
    trap.step(106, [&] { context.busy.setBusyPointer(false); });
}

void ClearFileList(FileListContext& context) {
    if (!context.busy.isBusyPointer()) {
        context.list().clearRows();
    }
}

void RemoveFileRow(FileListContext& context, qsizetype row) {
    // A row of -1 means no row is selected; it fails the range test like a row past the end.
    if (context.busy.isBusyPointer() || context.list().isEmpty() || row < 0 ||
        row >= context.list().size()) {
        return;
    }
    context.list().removeRowAt(row);
}

void AddDroppedPaths(FileListContext& context, const QStringList& paths, const QString& location) {
    ErrorTrap trap(context.platform.errors, location);
    AddFilesStoppably(context, [&](const LongOperation* operation) {
        for (const QString& path : paths) {
            trap.step(100, [&] {
                // Folders are scanned recursively. Other paths are appended exactly as dropped,
                // without NormalizePath.
                if (IsDirectory(path)) {
                    AddFilesInFolderTree(context.list(), path, kEveryFilePattern,
                                         context.platform.events, context.platform.errors,
                                         operation);
                } else {
                    context.list().appendRow(path);
                }
            });
        }
    });
}

// Moving to the same row, or with either index out of range, does nothing.
void MoveFileRow(RowList& list, qsizetype from, qsizetype to) {
    if (from == to || from < 0 || to < 0 || from >= list.size() || to >= list.size()) {
        return;
    }
    const QString moving = list.text(from);
    const qsizetype step = to > from ? 1 : -1;
    // Each row between the two positions takes its neighbour's text toward from. For example, with
    // rows A B C D, moving 1 to 3 copies C to row 1 and D to row 2, then puts B at row 3, giving A
    // C D B.
    for (qsizetype i = from; i != to; i += step) {
        list.setRowText(i, list.text(i + step));
    }
    list.setRowText(to, moving);
}

}  // namespace tallowin
