// Jobs: the window's file list, a command with its texts and the options, kept in a job file
// and set again from one.

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/form1.h"
#include "app/windowlook.h"
#include "core/paths.h"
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
// Both the save and the open dialog offer the job filter first, then all files.
const QStringList kJobFilters = {kJobFilesFilter, kAllFilesFilter};

}  // namespace

// The two job buttons share cell (0, 2) of the command grid, pushed to its right edge by the
// stretch.
void Form1::setUpJobs() {
    OpenJobButton = MakeButton(this, u"OpenJobButton"_s, u"Open Job…"_s, &Form1::OpenJob_Click);
    OpenJobButton->setToolTip(u"Set the file list, texts and options as a saved job holds them"_s);
    SaveJobButton = MakeButton(this, u"SaveJobButton"_s, u"Save Job…"_s, &Form1::SaveJob_Click);
    SaveJobButton->setToolTip(
        u"Keep the file list, a command with its text and the options in a job file, to open "
        u"again or run with tallowin-cli run"_s);
    auto* jobRow = new QHBoxLayout;
    jobRow->addStretch(1);
    jobRow->addWidget(OpenJobButton);
    jobRow->addWidget(SaveJobButton);
    m_commandGrid->addLayout(jobRow, 0, 2);
}

// Builds a job from what the window holds now. The path is only compared with the job file last
// opened, to decide whether that job's output settings carry over.
Job Form1::currentJob(JobCommand command, const QString& path) const {
    Job job;
    job.command = command;
    // A relative row (a line of a list file) is read from the working folder, not from the
    // job's: the job keeps the file the window reads.
    const QString here = WorkingFolder();
    // Every row is saved as a plain file with its absolute path and member extension. Folders and
    // list files the rows came from are not kept as such.
    for (qsizetype i = 0; i < m_inputFiles.size(); ++i) {
        const QString& row = m_inputFiles.text(i);
        job.inputs.push_back(
            {JobInput::Kind::File, AbsolutePath(row, here), m_inputFiles.memberExtension(row)});
    }
    // Only the chosen command's text is saved. All takes no text.
    switch (command) {
        case JobCommand::Containing:
            job.text = Text1->text();
            break;
        case JobCommand::NotContaining:
            job.text = Text2->text();
            break;
        case JobCommand::Numbers:
            job.numbers = Text5->text();
            break;
        case JobCommand::Between:
            // Without the marker window, the settings still hold the markers, because that window
            // writes them on every change.
            job.startMarker =
                m_form2 ? m_form2->startMarker() : m_platform.settings.read(kStartMarkerKey, {});
            job.endMarker =
                m_form2 ? m_form2->endMarker() : m_platform.settings.read(kEndMarkerKey, {});
            break;
        case JobCommand::TextSet:
            // The text set follows the same rule as the markers: the open window's items if it
            // exists, otherwise the stored items.
            job.items = m_form3 ? TextSetItems(m_form3->textSet())
                                : StoredTextSetItems(m_platform.settings);
            break;
        case JobCommand::All:
            break;
    }
    job.removeDuplicates = removeDuplicates();
    job.showSourceFilename = showSourceFilename();
    // The output settings are kept only when saving back over the job that was opened. For
    // example, opening a.job and saving to a.job keeps them, while saving as b.job leaves them as
    // a new Job holds them.
    if (!m_openedJobPath.isEmpty() && AbsolutePath(path, WorkingFolder()) == m_openedJobPath) {
        job.output = m_jobOutput;
        job.outputPath = m_jobOutputPath;
    }
    return job;
}

// The window's name of each command: its button's caption, without the colon of a button
// that stands before its text box.
QString Form1::commandCaption(JobCommand command) const {
    // A command value not listed below leaves the button null and gives an empty caption.
    const QPushButton* button = nullptr;
    switch (command) {
        case JobCommand::All:
            button = PushButton13;
            break;
        case JobCommand::Containing:
            button = PushButton2;
            break;
        case JobCommand::NotContaining:
            button = PushButton8;
            break;
        case JobCommand::Numbers:
            button = PushButton7;
            break;
        case JobCommand::Between:
            button = PushButton4;
            break;
        case JobCommand::TextSet:
            button = PushButton15;
            break;
    }
    QString caption = button != nullptr ? button->text() : QString();
    // A caption ending in ':' loses that one character, so the list shows the command without the
    // colon.
    if (caption.endsWith(u':')) {
        caption.chop(1);
    }
    return caption;
}

void Form1::SaveJob_Click() {
    Dialogs& dialogs = m_platform.dialogs;
    QStringList captions;
    for (const JobCommand command : AllJobCommands()) {
        captions.append(commandCaption(command));
    }
    // The last command used is preselected. If it is not among the job commands, find returns the
    // end and the index passed equals the list's size.
    const auto last = std::find(AllJobCommands().begin(), AllJobCommands().end(), m_lastCommand);
    const int chosen = dialogs.chooseItem(kJobCommandPrompt, kSaveJobTitle, captions,
                                          int(last - AllJobCommands().begin()));
    // A negative or out-of-range index means the choice was cancelled.
    if (chosen < 0 || chosen >= captions.size()) {
        return;
    }
    const SaveChoice choice = dialogs.chooseSaveFile(kSaveJobTitle, kJobFilters);
    // The chosen filter's suffix is applied to the path. An empty result means the save dialog was
    // cancelled.
    const QString path = PathWithFilterSuffix(choice.path, choice.filter);
    if (path.isEmpty()) {
        return;
    }
    // A path that one of the input rows is read from is refused before any overwrite question, so
    // a job file never replaces an input.
    if (FileExists(path) && InputWrittenBy(path, m_inputFiles.rowTexts())) {
        dialogs.message(OutputIsAnInputMessage(path), m_platform.shortTitle, MessageIcon::Warning,
                        MessageButtons::Ok);
        return;
    }
    if (FileExists(path) && !AskYesNo(m_platform, OverwriteQuestion(path))) {
        return;
    }
    try {
        // The chosen index maps back into AllJobCommands, since the captions were built in that
        // same order.
        WriteJobFile(currentJob(AllJobCommands()[size_t(chosen)], path), path);
    } catch (const std::exception& error) {
        dialogs.message(u"The job was not saved: "_s + DescribeException(error),
                        m_platform.shortTitle, MessageIcon::Warning, MessageButtons::Ok);
    }
}

void Form1::OpenJob_Click() {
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
        // Only the first chosen file is read.
        job = ReadJobFile(chosen.constFirst());
    } catch (const JobFileError& error) {
        // Nothing of the window changes for a job that cannot be taken whole.
        dialogs.message(u"The job cannot be opened: "_s + error.description(),
                        m_platform.shortTitle, MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    applyJob(job, chosen.constFirst());
}

// The inputs are loaded first, then the command's text, the options, and the job's path and
// output. That stored path and output are what currentJob compares against and carries over on a
// later save.
void Form1::applyJob(const Job& job, const QString& path) {
    addJobInputs(job.inputs);
    // Each text is set in its box or stored as its window stores it, so it is in the settings
    // as if typed; the boxes of the other commands keep what they hold.
    switch (job.command) {
        case JobCommand::Containing:
            Text1->setText(job.text);
            break;
        case JobCommand::NotContaining:
            Text2->setText(job.text);
            break;
        case JobCommand::Numbers:
            Text5->setText(job.numbers);
            break;
        case JobCommand::Between:
            // The settings are written before the boxes change. Setting the marker window's boxes
            // triggers its change handlers, which write the same values again and refresh the
            // runs.
            m_platform.settings.write(kStartMarkerKey, job.startMarker);
            m_platform.settings.write(kEndMarkerKey, job.endMarker);
            if (m_form2) {
                m_form2->Text3->setText(job.startMarker);
                m_form2->Text4->setText(job.endMarker);
            }
            break;
        case JobCommand::TextSet:
            // Without the text-set window, empty items are dropped before the items are joined
            // into the settings.
            if (m_form3) {
                m_form3->replaceItems(job.items);
            } else {
                QStringList items = job.items;
                items.removeAll(QString());
                m_platform.settings.write(kTextSetSettingsKey, JoinTextSetItems(items));
            }
            break;
        case JobCommand::All:
            break;
    }
    Check1->setChecked(job.removeDuplicates);
    Check14->setChecked(job.showSourceFilename);
    m_lastCommand = job.command;
    // The path is stored as an absolute path against the working folder, the same way currentJob
    // resolves its path, so the two can be compared.
    m_openedJobPath = AbsolutePath(path, WorkingFolder());
    m_jobOutput = job.output;
    m_jobOutputPath = job.outputPath;
}

// The file list becomes the job's inputs: each file as listed, each folder scanned and each
// list file read as the window's own commands do it. A stop keeps the rows added so far and
// reads no further input.
void Form1::addJobInputs(const std::vector<JobInput>& inputs) {
    // Errors here are reported under the Open Job location. The list is cleared first, so a job's
    // inputs replace the rows rather than add to them.
    ErrorTrap trap(m_platform.errors, u"Form1.OpenJob_Click"_s);
    m_inputFiles.clearRows();
    setBusyPointer(true);
    FileListContext context = fileListContext();
    // The operation handle is passed to each folder scan and list reader, so a stop also halts the
    // input being read.
    AddFilesStoppably(context, [&](const LongOperation* operation) {
        for (const JobInput& input : inputs) {
            switch (input.kind) {
                case JobInput::Kind::File:
                    m_inputFiles.appendRow(input.path);
                    // A null extension means the job gave none, and the row keeps its default.
                    if (!input.extension.isNull()) {
                        m_inputFiles.setMemberExtension(input.path, input.extension);
                    }
                    break;
                case JobInput::Kind::Folder:
                    // A missing folder is reported and skipped, and the next input is still read.
                    if (!IsDirectory(input.path)) {
                        m_platform.dialogs.message(
                            kFolderNotFoundText + u": "_s + ShownPath(input.path),
                            m_platform.shortTitle, MessageIcon::Warning, MessageButtons::Ok);
                        break;
                    }
                    // The step numbers 102, 104 and 106 tell apart a failing folder scan, list
                    // file and NUL-separated list.
                    trap.step(102, [&] {
                        AddFilesInFolderTree(m_inputFiles, input.path, u"*."_s + input.extension,
                                             m_platform.events, m_platform.errors, operation);
                    });
                    break;
                case JobInput::Kind::List:
                    trap.step(104, [&] {
                        LoadFileListFromTextFile(m_platform, m_inputFiles, input.path, operation);
                    });
                    break;
                case JobInput::Kind::List0:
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
