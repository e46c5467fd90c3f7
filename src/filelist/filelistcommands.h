#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "core/rowlist.h"
#include "platform/platform.h"
#include "platform/roles.h"

namespace tallowin {

inline const QString kAddFilesTitle =
    QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
inline const QString kListFileFormatMessage =
    QStringLiteral("File should look like:\r/home/user/lists/1.txt\r/home/user/lists/2.txt\retc.");
inline const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
inline const QString kSelectFolderTitle = QStringLiteral("Please select folder:");
inline const QString kRemoveEntriesContainingPrompt = QStringLiteral("Remove entries containing: ");
inline const QString kRemoveEntriesNotContainingPrompt =
    QStringLiteral("Remove entries not containing: ");
inline const QString kExtensionKey = QStringLiteral("Extension");
inline const QString kLastFolderKey = QStringLiteral("LastFolder");

// The roles the input file list's commands use.
struct FileListContext {
    Platform& platform;
    InputFiles& files;
    BusyIndicator& busy;

    RowList& list() const { return files.inputFileList(); }
};

// Runs a command that adds files to the list as a long operation: `adding` yields to the
// operation it is given. Stopped, the rows added so far stay and the bar says how many.
void AddFilesStoppably(FileListContext& context,
                       const std::function<void(const LongOperation*)>& adding);

// "Add CSV Files": every path chosen in the open dialog, in order.
void AddCsvFiles(FileListContext& context, const QString& location);

// "Load List Of Files From Text File": the format, then the paths of every chosen list file.
void LoadListOfFiles(FileListContext& context, const QString& location);

// "Add All CSV Files In Folder": asks for an extension and a folder and appends the matching
// files of the whole folder tree, with the busy pointer shown during the scan.
void AddAllFilesInFolder(FileListContext& context, const QString& location);

// "Remove Filenames Containing X" and "Remove Filenames Not Cont. X". Nothing happens while
// the busy pointer shows: an extraction run reads the list by position.
enum class RemoveWhen { Containing, NotContaining };
void RemoveFilenames(FileListContext& context, RemoveWhen when, const QString& location);

// "Clear List", and the removal of one row by double-click or Delete; neither acts while
// the busy pointer shows. A row of -1 (none selected) or past the end removes nothing.
void ClearFileList(FileListContext& context);
void RemoveFileRow(FileListContext& context, qsizetype row);

// Files and folders dropped onto the list, in the order given: a folder adds every file of
// its tree, anything else is appended as it is.
void AddDroppedPaths(FileListContext& context, const QStringList& paths, const QString& location);

// Moves a row to another position; the rows between shift by one and keep their order.
void MoveFileRow(RowList& list, qsizetype from, qsizetype to);

}  // namespace tallowin
