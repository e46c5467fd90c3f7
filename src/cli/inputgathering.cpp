#include "cli/inputgathering.h"

#include "core/failure.h"
#include "core/paths.h"
#include "filelist/fileattributes.h"
#include "filelist/filelistloader.h"
#include "filelist/folderscan.h"
#include "os/filesystem.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// The file list is filled as the window fills it, input by input in the order given
// (InputsInGatherOrder): a FILE as "Add CSV Files" would add it, a list file as "Load
// List Of Files From Text File" reads it, a folder tree as "Add All CSV Files In Folder"
// scans it. "-" stands for standard input: as a FILE it is one input, as a list file it
// is read as the list.
void InputGathering::gatherInputs(const std::vector<RunInput>& inputs) {
    RowList& files = m_files;
    for (const RunInput& input : inputs) {
        if (m_parts.halted()) {
            return;
        }
        switch (input.kind) {
            case RunInput::Kind::File: {
                const QString row =
                    input.path == kStandardInputArgument ? kStandardInputPath : input.path;
                files.appendRow(row);
                if (!input.extension.isNull()) {
                    files.setMemberExtension(row, input.extension);
                }
                break;
            }
            case RunInput::Kind::List:
            case RunInput::Kind::List0:
                gatherList({input.kind == RunInput::Kind::List0, input.path});
                break;
            case RunInput::Kind::Folder:
                gatherFolder(input.path, input.extension);
                break;
        }
    }
}

// Items are added as "Add Item" adds them (an empty one is not) and loaded from files as
// "Load Multiple Items From Text File" loads them, in the order of the command line.
void InputGathering::gatherItems(MemoryTextSetList& items) {
    for (const TextSetItemSource& source : m_parts.options.itemSources) {
        if (m_parts.halted()) {
            return;
        }
        if (!source.fromFile) {
            if (!source.value.isEmpty()) {
                items.appendItem(source.value);
            }
            continue;
        }
        m_parts.services.dialogs().onMessage = [&](const QString& text) {
            m_parts.inputProblem(u"--items-file: "_s + text + u": "_s + source.value);
        };
        try {
            LoadTextSetItemsFromFile(m_parts.services.platform(), items, source.value);
        } catch (const std::exception& error) {
            m_parts.inputProblem(u"--items-file: "_s + DescribeException(error));
        }
        m_parts.services.dialogs().onMessage = nullptr;
    }
}

void InputGathering::gatherList(const FileListSource& list) {
    const QString option = list.nulSeparated ? u"--list0: "_s : u"--list: "_s;
    const QString listFile = list.path == kStandardInputArgument ? kStandardInputPath : list.path;
    m_parts.services.dialogs().onMessage = [&](const QString& text) {
        m_parts.inputProblem(option + text + u": "_s + ShownPath(listFile));
    };
    try {
        LongOperation operation(m_parts.services.operations());
        if (list.nulSeparated) {
            LoadFileListFromNulSeparatedFile(m_parts.services.platform(), m_files, listFile,
                                             &operation);
        } else {
            LoadFileListFromTextFile(m_parts.services.platform(), m_files, listFile, &operation);
        }
    } catch (const OperationStopped&) {
        // The paths read so far stay; nothing else is gathered.
    } catch (const std::exception& error) {
        m_parts.inputProblem(option + DescribeException(error));
    }
    m_parts.services.dialogs().onMessage = nullptr;
}

// The rows of the scan are the folder, "/" and the path below it; they are given back the
// folder as it was typed, so every source path starts with what the user wrote.
void InputGathering::gatherFolder(const QString& folder, const QString& extension) {
    if (!IsDirectory(folder)) {
        m_parts.inputProblem(
            u"--folder: "_s +
            (FileExists(folder) ? u"Not a folder: "_s : kFolderNotFoundText + u": "_s) +
            ShownPath(folder));
        return;
    }
    RowList scanned;
    m_parts.services.errors().setContext(u"--folder: "_s);
    try {
        LongOperation operation(m_parts.services.operations());
        AddFilesInFolderTree(scanned, folder, u"*."_s + extension,
                             m_parts.services.platform().events, m_parts.services.errors(),
                             &operation);
    } catch (const OperationStopped&) {
        m_parts.services.errors().setContext({});
        return;
    }
    m_parts.services.errors().setContext({});
    const QString scannedFolder = NormalizePath(folder + u'/');
    QString typedFolder = folder;
    while (typedFolder.endsWith(u'/')) {
        typedFolder.chop(1);
    }
    typedFolder += u'/';
    RowList& files = m_files;
    for (qsizetype i = 0; i < scanned.size(); ++i) {
        const QString& path = scanned.text(i);
        const QString row =
            path.startsWith(scannedFolder) ? typedFolder + path.sliced(scannedFolder.size()) : path;
        files.appendRow(row);
        if (const QString members = scanned.memberExtension(path); !members.isNull()) {
            files.setMemberExtension(row, members);
        }
    }
}

QStringList FilesRead(const QStringList& fileList, const std::vector<RunInput>& inputs,
                      const std::vector<TextSetItemSource>& itemSources) {
    QStringList files = fileList;
    for (const RunInput& input : inputs) {
        if (input.kind == RunInput::Kind::List || input.kind == RunInput::Kind::List0) {
            files.append(input.path);
        }
    }
    for (const TextSetItemSource& source : itemSources) {
        if (source.fromFile) {
            files.append(source.value);
        }
    }
    return files;
}

}  // namespace tallowin
