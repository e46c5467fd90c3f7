// Jobs: the window's file list, a command with its texts and the options, kept in a job file
// and set again from one.

#include <algorithm>

#include "app/commandpanel.h"
#include "app/mainwindow.h"
#include "core/paths.h"
#include "extract/commandtable.h"
#include "filelist/fileattributes.h"
#include "filelist/filelistloader.h"
#include "filelist/folderscan.h"
#include "results/exportcommands.h"
#include "results/outputtargets.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

const QString kSaveJobTitle = u"Save Job"_s;
const QString kOpenJobTitle = u"Open Job"_s;
const QString kJobCommandPrompt = u"Which command should the job run?"_s;
const QStringList kJobFilters = {kJobFilesFilter, kAllFilesFilter};

}  // namespace

Job MainWindow::currentJob(Command command, const QString& path) const {
    Job job;
    static_cast<RunDescription&>(job) = describeRun(command);
    // A relative row (a line of a list file) is read from the working folder, not from the
    // job's: the job keeps the file the window reads.
    const QString here = WorkingFolder();
    for (qsizetype i = 0; i < m_inputFiles.size(); ++i) {
        const QString& row = m_inputFiles.text(i);
        job.inputs.push_back(
            {RunInput::Kind::File, AbsolutePath(row, here), m_inputFiles.memberExtension(row)});
    }
    if (!m_openedJobPath.isEmpty() && AbsolutePath(path, WorkingFolder()) == m_openedJobPath) {
        job.output = m_jobOutput;
        job.outputPath = m_jobOutputPath;
    }
    return job;
}

void MainWindow::saveJob() {
    Dialogs& dialogs = m_platform.dialogs;
    // Every command by the window's name for it.
    QStringList captions;
    int last = 0;
    for (const CommandEntry& entry : CommandTable()) {
        if (entry.command == m_lastCommand) {
            last = int(captions.size());
        }
        captions.append(CaptionWithoutColon(entry));
    }
    const int chosen = dialogs.chooseItem(kJobCommandPrompt, kSaveJobTitle, captions, last);
    if (chosen < 0 || chosen >= captions.size()) {
        return;
    }
    const SaveChoice choice = dialogs.chooseSaveFile(kSaveJobTitle, kJobFilters);
    const QString path = PathWithFilterSuffix(choice.path, choice.filter);
    if (path.isEmpty()) {
        return;
    }
    if (FileExists(path) && InputWrittenBy(path, m_inputFiles.rowTexts())) {
        dialogs.message(OutputIsAnInputMessage(path), m_platform.shortTitle, MessageIcon::Warning,
                        MessageButtons::Ok);
        return;
    }
    if (FileExists(path) && !AskYesNo(m_platform, OverwriteQuestion(path))) {
        return;
    }
    try {
        WriteJobFile(currentJob(CommandTable()[size_t(chosen)].command, path), path);
    } catch (const std::exception& error) {
        dialogs.message(u"The job was not saved: "_s + DescribeException(error),
                        m_platform.shortTitle, MessageIcon::Warning, MessageButtons::Ok);
    }
}

void MainWindow::openJob() {
    Dialogs& dialogs = m_platform.dialogs;
    // The file list is read by position while a command runs.
    if (m_busyPointer || m_platform.operations.anyRunning()) {
        dialogs.message(u"A job can be opened once the running operation ends (Esc stops it)."_s,
                        m_platform.shortTitle, MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    const QStringList chosen = dialogs.openFiles(kOpenJobTitle, kJobFilters);
    if (chosen.isEmpty()) {
        return;
    }
    Job job;
    try {
        job = ReadJobFile(chosen.constFirst());
    } catch (const JobFileError& error) {
        // Nothing of the window changes for a job that cannot be taken whole.
        dialogs.message(u"The job cannot be opened: "_s + error.description(),
                        m_platform.shortTitle, MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    applyJob(job, chosen.constFirst());
}

void MainWindow::applyJob(const Job& job, const QString& path) {
    addJobInputs(job.inputs);
    // Each text is set in its box or stored as its window stores it, so it is in the settings
    // as if typed; the boxes of the other commands keep what they hold.
    const CommandEntry& entry = EntryOf(job.command);
    for (const CommandText& text : entry.texts) {
        setBoxText(text.windowKey, job.*text.field);
    }
    if (entry.takesItems) {
        if (m_textSetWindow) {
            m_textSetWindow->replaceItems(job.items);
        } else {
            QStringList items = job.items;
            items.removeAll(QString());
            m_platform.settings.write(kTextSetSettingsKey, JoinTextSetItems(items));
        }
    }
    m_commandPanel->setOptions(job.removeDuplicates, job.showSourceFilename);
    m_commandPanel->setSearchOptions(job.search);
    m_commandPanel->setFieldOptions({job.fields, job.delimiter, job.column});
    m_lastCommand = job.command;
    m_openedJobPath = AbsolutePath(path, WorkingFolder());
    m_jobOutput = job.output;
    m_jobOutputPath = job.outputPath;
}

// The file list becomes the job's inputs: each file as listed, each folder scanned and each
// list file read as the window's own commands do it. A stop keeps the rows added so far and
// reads no further input.
void MainWindow::addJobInputs(const std::vector<RunInput>& inputs) {
    ErrorTrap trap(m_platform.errors, u"Form1.OpenJob_Click"_s);
    m_inputFiles.clearRows();
    setBusyPointer(true);
    FileListContext context = fileListContext();
    AddFilesStoppably(context, [&](const LongOperation* operation) {
        for (const RunInput& input : inputs) {
            switch (input.kind) {
                case RunInput::Kind::File:
                    m_inputFiles.appendRow(input.path);
                    if (!input.extension.isNull()) {
                        m_inputFiles.setMemberExtension(input.path, input.extension);
                    }
                    break;
                case RunInput::Kind::Folder:
                    if (!IsDirectory(input.path)) {
                        m_platform.dialogs.message(
                            kFolderNotFoundText + u": "_s + ShownPath(input.path),
                            m_platform.shortTitle, MessageIcon::Warning, MessageButtons::Ok);
                        break;
                    }
                    trap.step(102, [&] {
                        AddFilesInFolderTree(m_inputFiles, input.path, u"*."_s + input.extension,
                                             m_platform.events, m_platform.errors, operation);
                    });
                    break;
                case RunInput::Kind::List:
                    trap.step(104, [&] {
                        LoadFileListFromTextFile(m_platform, m_inputFiles, input.path, operation);
                    });
                    break;
                case RunInput::Kind::List0:
                    trap.step(106, [&] {
                        LoadFileListFromNulSeparatedFile(m_platform, m_inputFiles, input.path,
                                                         operation);
                    });
                    break;
            }
        }
    });
    setBusyPointer(false);
}

}  // namespace tallowin
