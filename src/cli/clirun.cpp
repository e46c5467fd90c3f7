#include "cli/clirun.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "cli/clihost.h"
#include "cli/cliplatform.h"
#include "cli/clisink.h"
#include "cli/cliwindows.h"
#include "cli/diagnosticoutput.h"
#include "cli/stopsignals.h"
#include "cli/utf8output.h"
#include "core/failure.h"
#include "core/memorytuning.h"
#include "core/paths.h"
#include "extract/extractionrun.h"
#include "extract/linecommands.h"
#include "extract/linesbynumber.h"
#include "filelist/fileattributes.h"
#include "filelist/filelistloader.h"
#include "filelist/folderscan.h"
#include "jobs/jobfile.h"
#include "os/filesystem.h"
#include "results/clipboardcopy.h"
#include "results/outputtargets.h"
#include "results/replacingfile.h"
#include "results/spreadsheetexport.h"
#include "results/textexport.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

class CliRun final {
public:
    CliRun(CliOptions options, std::vector<JobInput> inputs, const CliStreams& streams)
        : m_options(std::move(options)),
          m_inputs(std::move(inputs)),
          m_diagnostics(streams.err, streams.errIsTerminal && !m_options.quiet),
          m_services(m_diagnostics, m_options.commandName),
          m_host(m_options.dedupe, m_options.source, m_diagnostics),
          m_out(streams.out, &m_services.operations()) {}

    int run() {
        InstallStopSignals(m_services.operations());
        m_services.errors().onReport = [this] { m_problem = true; };
        // Results found before the input stalls are not held back by the output's buffer.
        m_services.events().onWait = [this] { m_out.flush(); };
        if (!outputsApart(runOutputs())) {
            return kExitUsage;
        }
        gatherInputs();
        gatherItems();
        if (!halted() && !outputsNotInputs(runOutputs(), gatheredInputs())) {
            return kExitUsage;
        }
        bool refused = false;
        // A stop that came after every result was found and every file written stopped
        // nothing: the run is whole.
        bool cutShort = true;
        if (!halted()) {
            refused = !runCommand();
            cutShort = halted();
            if (!refused) {
                cutShort = !writeOutputs() || cutShort;
            }
        }
        writeProblems();
        if (const int signal = StopSignal(); signal != 0 && cutShort) {
            m_diagnostics.endProgress();
            m_diagnostics.message(u"stopped"_s);
            return 128 + signal;
        }
        if (refused) {
            return kExitUsage;
        }
        // A message that could not be written is an output not written.
        return m_problem || m_diagnostics.failed() ? kExitInputProblem : kExitSuccess;
    }

    // The run stopped because memory ran short, and said so.
    bool ranShortOfMemory() const { return m_shortOfMemory; }

    // The job file being run, which no output may replace.
    void setJobFile(const QString& path) { m_jobFile = path; }

    // --write-job: the job the command line describes, with its text-set items gathered as a
    // run gathers them and every path made absolute, written without running anything.
    int writeJob() {
        std::vector<NamedOutput> outputs = runOutputs();
        outputs.insert(outputs.begin(), {u"--write-job"_s, m_options.writeJob});
        if (!outputsApart(outputs)) {
            return kExitUsage;
        }
        QStringList inputs = m_options.files;
        for (const FileListSource& list : m_options.lists) {
            inputs.append(list.path);
        }
        for (const TextSetItemSource& source : m_options.itemSources) {
            if (source.fromFile) {
                inputs.append(source.value);
            }
        }
        if (!outputsNotInputs(outputs, inputs)) {
            return kExitUsage;
        }
        gatherItems();
        if (m_problem) {
            m_diagnostics.message(m_options.commandName + u": --write-job: "_s +
                                  ShownPath(m_options.writeJob) + u" was not written"_s);
            return kExitInputProblem;
        }
        const QString here = WorkingFolder();
        Job job;
        job.command = m_options.command;
        SetCommandArguments(job, m_options.commandArguments);
        if (job.command == CliCommand::TextSet) {
            job.items = TextSetItems(m_textSetWindow.items());
        }
        job.removeDuplicates = m_options.dedupe;
        job.showSourceFilename = m_options.source;
        for (JobInput input : m_inputs) {
            input.path = AbsolutePath(input.path, here);
            job.inputs.push_back(input);
        }
        if (!m_options.saveText.isEmpty() || !m_options.saveXlsx.isEmpty()) {
            const bool text = !m_options.saveText.isEmpty();
            job.output = text ? JobOutputFormat::Text : JobOutputFormat::Xlsx;
            job.outputPath = AbsolutePath(text ? m_options.saveText : m_options.saveXlsx, here);
        }
        try {
            WriteJobFile(job, m_options.writeJob);
        } catch (const std::exception& error) {
            inputProblem(u"--write-job: "_s + DescribeException(error));
            return kExitInputProblem;
        }
        return m_diagnostics.failed() ? kExitInputProblem : kExitSuccess;
    }

private:
    struct NamedOutput {
        QString label;  // "--save-text"
        QString path;
    };

    // The files this run writes, by the options that name them.
    std::vector<NamedOutput> runOutputs() const {
        std::vector<NamedOutput> outputs;
        const QString jobOutput = u"the job's output"_s;
        if (!m_options.saveText.isEmpty()) {
            outputs.push_back(
                {m_options.outputFromJob ? jobOutput : u"--save-text"_s, m_options.saveText});
        }
        if (!m_options.saveXlsx.isEmpty()) {
            outputs.push_back(
                {m_options.outputFromJob ? jobOutput : u"--save-xlsx"_s, m_options.saveXlsx});
        }
        if (!m_options.problemsFile.isEmpty()) {
            outputs.push_back({u"--problems-file"_s, m_options.problemsFile});
        }
        return outputs;
    }

    // A usage error, told before anything is read or written.
    void refuse(const QString& text) {
        m_diagnostics.message(m_options.commandName + u": "_s + text);
    }

    // Two outputs on one file would leave only the one written last; neither may be the job
    // file being run. False, with a usage error said, when they are not apart.
    bool outputsApart(const std::vector<NamedOutput>& outputs) {
        std::vector<FileIdentity> identities;
        for (const NamedOutput& output : outputs) {
            identities.push_back(FileIdentity::of(output.path));
        }
        for (size_t k = 0; k < outputs.size(); ++k) {
            for (size_t earlier = 0; earlier < k; ++earlier) {
                if (identities[k] == identities[earlier]) {
                    refuse(outputs[earlier].label + u" and "_s + outputs[k].label +
                           u" name the same file: "_s + ShownPath(outputs[k].path));
                    return false;
                }
            }
            if (!m_jobFile.isEmpty() && InputWrittenBy(outputs[k].path, {m_jobFile})) {
                refuse(outputs[k].label + u": "_s + ShownPath(m_jobFile) +
                       u" is the job file; choose another name"_s);
                return false;
            }
        }
        return true;
    }

    // No output may replace an input of the run. False, with a usage error said, when one
    // would.
    bool outputsNotInputs(const std::vector<NamedOutput>& outputs, const QStringList& inputs) {
        for (const NamedOutput& output : outputs) {
            if (InputWrittenBy(output.path, inputs)) {
                refuse(output.label + u": "_s + OutputIsAnInputMessage(output.path));
                return false;
            }
        }
        return true;
    }

    // Every file the run reads: the gathered file list, the list files and the item files.
    QStringList gatheredInputs() {
        QStringList inputs = m_host.inputFileList().rowTexts();
        for (const JobInput& input : m_inputs) {
            if (input.kind == JobInput::Kind::List || input.kind == JobInput::Kind::List0) {
                inputs.append(input.path);
            }
        }
        for (const TextSetItemSource& source : m_options.itemSources) {
            if (source.fromFile) {
                inputs.append(source.value);
            }
        }
        return inputs;
    }

    // The file list is filled as the window fills it, input by input in the order given
    // (InputsInGatherOrder): a FILE as "Add CSV Files" would add it, a list file as "Load
    // List Of Files From Text File" reads it, a folder tree as "Add All CSV Files In Folder"
    // scans it. "-" stands for standard input: as a FILE it is one input, as a list file it
    // is read as the list.
    void gatherInputs() {
        ListViewModel& files = m_host.inputFileList();
        for (const JobInput& input : m_inputs) {
            if (halted()) {
                return;
            }
            switch (input.kind) {
                case JobInput::Kind::File: {
                    const QString row =
                        input.path == kStandardInputArgument ? kStandardInputPath : input.path;
                    files.appendRow(row);
                    if (!input.extension.isNull()) {
                        files.setMemberExtension(row, input.extension);
                    }
                    break;
                }
                case JobInput::Kind::List:
                case JobInput::Kind::List0:
                    gatherList({input.kind == JobInput::Kind::List0, input.path});
                    break;
                case JobInput::Kind::Folder:
                    gatherFolder(input.path, input.extension);
                    break;
            }
        }
    }

    // Items are added as "Add Item" adds them (an empty one is not) and loaded from files as
    // "Load Multiple Items From Text File" loads them, in the order of the command line.
    void gatherItems() {
        MemoryTextSetList& items = m_textSetWindow.items();
        for (const TextSetItemSource& source : m_options.itemSources) {
            if (halted()) {
                return;
            }
            if (!source.fromFile) {
                if (!source.value.isEmpty()) {
                    items.appendItem(source.value);
                }
                continue;
            }
            m_services.dialogs().onMessage = [&](const QString& text) {
                inputProblem(u"--items-file: "_s + text + u": "_s + source.value);
            };
            try {
                LoadTextSetItemsFromFile(m_services.platform(), items, source.value);
            } catch (const std::exception& error) {
                inputProblem(u"--items-file: "_s + DescribeException(error));
            }
            m_services.dialogs().onMessage = nullptr;
        }
    }

    void gatherList(const FileListSource& list) {
        const QString option = list.nulSeparated ? u"--list0: "_s : u"--list: "_s;
        const QString listFile =
            list.path == kStandardInputArgument ? kStandardInputPath : list.path;
        m_services.dialogs().onMessage = [&](const QString& text) {
            inputProblem(option + text + u": "_s + ShownPath(listFile));
        };
        try {
            LongOperation operation(m_services.operations());
            if (list.nulSeparated) {
                LoadFileListFromNulSeparatedFile(m_services.platform(), m_host.inputFileList(),
                                                 listFile, &operation);
            } else {
                LoadFileListFromTextFile(m_services.platform(), m_host.inputFileList(), listFile,
                                         &operation);
            }
        } catch (const OperationStopped&) {
            // The paths read so far stay; nothing else is gathered.
        } catch (const std::exception& error) {
            inputProblem(option + DescribeException(error));
        }
        m_services.dialogs().onMessage = nullptr;
    }

    // The rows of the scan are the folder, "/" and the path below it; they are given back the
    // folder as it was typed, so every source path starts with what the user wrote.
    void gatherFolder(const QString& folder, const QString& extension) {
        if (!IsDirectory(folder)) {
            inputProblem(
                u"--folder: "_s +
                (FileExists(folder) ? u"Not a folder: "_s : kFolderNotFoundText + u": "_s) +
                ShownPath(folder));
            return;
        }
        ListViewModel scanned;
        m_services.errors().setContext(u"--folder: "_s);
        try {
            LongOperation operation(m_services.operations());
            AddFilesInFolderTree(scanned, folder, u"*."_s + extension, m_services.platform().events,
                                 m_services.errors(), &operation);
        } catch (const OperationStopped&) {
            m_services.errors().setContext({});
            return;
        }
        m_services.errors().setContext({});
        const QString scannedFolder = NormalizePath(folder + u'/');
        QString typedFolder = folder;
        while (typedFolder.endsWith(u'/')) {
            typedFolder.chop(1);
        }
        typedFolder += u'/';
        ListViewModel& files = m_host.inputFileList();
        for (qsizetype i = 0; i < scanned.size(); ++i) {
            const QString& path = scanned.text(i);
            const QString row = path.startsWith(scannedFolder)
                                    ? typedFolder + path.sliced(scannedFolder.size())
                                    : path;
            files.appendRow(row);
            if (const QString members = scanned.memberExtension(path); !members.isNull()) {
                files.setMemberExtension(row, members);
            }
        }
    }

    // An input that could not be read, or an output that could not be written.
    void inputProblem(const QString& text) {
        m_diagnostics.problem(m_options.commandName + u": "_s + text);
        m_problem = true;
    }

    // A stop signal came: whatever has not begun is skipped, and what runs ends at its next
    // check.
    bool halted() { return m_services.operations().halted(); }

    // Runs the command; false when it refused to run, as the window would with a message.
    bool runCommand() {
        // Anything else the command would show in a message box is passed on as a note.
        m_services.dialogs().onMessage = [&](const QString& text) {
            m_diagnostics.message(m_options.commandName + u": "_s + text);
        };
        // Problems of the run are judged by the sink.
        m_services.errors().onReport = nullptr;
        CliSink::Settings settings;
        settings.dedupe = m_options.dedupe;
        settings.source = m_options.source;
        settings.terminator = m_options.nullTerminated ? '\0' : '\n';
        settings.collect = collects();
        // "numbers" reports each LIST piece that does not convert before it begins the first
        // file; those are no input problems, and the run goes on with the pieces it has.
        settings.earlyProblemsAreNotes = m_options.command == CliCommand::Numbers;
        CliSink sink(settings, m_host, m_services.platform(), m_services.errors(), m_diagnostics,
                     m_options.commandName, m_out);
        bool isBusy = false;
        ExtractionContext context{m_host, m_services.platform(), isBusy, &sink};
        const QString location = kProgramName + u'.' + m_options.commandName;
        const QStringList& arguments = m_options.commandArguments;
        switch (m_options.command) {
            case CliCommand::All:
                ExtractAllLines(context, location);
                break;
            case CliCommand::Containing:
                ExtractLinesContaining(context, location, [&] { return arguments[0]; });
                break;
            case CliCommand::NotContaining:
                ExtractLinesNotContaining(context, location, [&] { return arguments[0]; });
                break;
            case CliCommand::Numbers:
                ExtractLinesByNumber(context, location, arguments[0]);
                break;
            case CliCommand::Between: {
                CliMarkerWindow window(arguments[0], arguments[1]);
                RunBetweenMarkers(context, window, location);
                break;
            }
            case CliCommand::TextSet:
                RunTextSets(context, m_textSetWindow, location);
                break;
        }
        m_diagnostics.endProgress();
        m_services.dialogs().onMessage = nullptr;
        m_services.errors().onReport = [this] { m_problem = true; };
        m_problem = m_problem || sink.hadProblem();
        m_shortOfMemory = sink.ranShortOfMemory();
        return !sink.refused();
    }

    // Outputs that need every row before they can write the first are filled from a table;
    // otherwise each result is printed as soon as it is found.
    bool collects() const {
        return !m_options.saveText.isEmpty() || !m_options.saveXlsx.isEmpty() ||
               m_options.clipboardFormat;
    }

    // Every row is checked, as every row of a run starts; so both files hold every result.
    // A stop leaves each file as it was. Answers whether a stop left an output unwritten or
    // cut short; an output that failed for another reason is a problem, not a stop.
    bool writeOutputs() {
        // A run stopped short of memory said so; what it kept is not written, only what it
        // printed is flushed.
        const bool writes = !halted() && !m_shortOfMemory;
        bool whole = !halted();
        if (!m_options.saveText.isEmpty() && writes) {
            LongOperation operation(m_services.operations());
            m_services.errors().setContext(u"--save-text: "_s);
            const bool written = SaveListviewProperlySpaced(
                m_host.resultTable(), m_options.saveText, nullptr, m_services.errors(),
                m_services.platform().events, &operation);
            m_services.errors().setContext({});
            whole = whole && (written || !operation.stopRequested());
        }
        if (!m_options.saveXlsx.isEmpty() && writes) {
            whole = saveWorkbook() && whole;
        }
        if (m_options.printsResults() && m_options.clipboardFormat && writes) {
            try {
                LongOperation operation(m_services.operations());
                m_out.write(ListviewClipboardText(m_host.resultTable(),
                                                  m_services.platform().events, &operation));
            } catch (const OperationStopped&) {
                // Nothing of the layout is printed.
                whole = false;
            }
        }
        // A reader that went away wanted no more: that ends the run quietly, as line tools do.
        // After a stop signal nothing more is written, which is no failure either.
        if (!m_out.flush() && m_out.error() != EPIPE) {
            if (halted()) {
                whole = false;
            } else {
                m_diagnostics.problem(u"standard output: "_s + ErrnoText(m_out.error()));
                m_problem = true;
            }
        }
        return whole;
    }

    // Written after every run, one without problems too, so that an older file never stands
    // for this run; after a stop it holds the problems met so far.
    void writeProblems() {
        if (m_options.problemsFile.isEmpty()) {
            return;
        }
        try {
            ReplacingFile file(m_options.problemsFile);
            file.open();
            file.write(m_diagnostics.problems());
            file.commit();
        } catch (const std::exception& error) {
            m_diagnostics.message(m_options.commandName + u": --problems-file: "_s +
                                  DescribeException(error));
            m_problem = true;
        }
    }

    // False when a stop left the workbook unwritten.
    bool saveWorkbook() {
        const QString context = u"--save-xlsx: "_s;
        try {
            LongOperation operation(m_services.operations());
            const WorkbookSummary summary = SaveResultsWorkbook(
                m_host.resultTable(), m_options.saveXlsx, m_services.platform().events, &operation);
            for (const QString& message : WorkbookSummaryMessages(summary)) {
                m_diagnostics.message(m_options.commandName + u": "_s + context + message);
            }
        } catch (const OperationStopped&) {
            // The target is as it was.
            return false;
        } catch (const std::exception& error) {
            inputProblem(context + DescribeException(error));
        }
        return true;
    }

    const CliOptions m_options;
    const std::vector<JobInput> m_inputs;
    DiagnosticOutput m_diagnostics;
    CliPlatform m_services;
    CliHost m_host;
    CliTextSetWindow m_textSetWindow;
    Utf8Output m_out;
    QString m_jobFile;  // the job file run, if any
    bool m_problem = false;
    bool m_shortOfMemory = false;
};

// The options of a run of `job`: its command, texts and options, and its output unless the
// command line names one of its own (--save-text, --save-xlsx); the command line's other output
// options hold as given.
CliOptions JobRunOptions(const Job& job, const CliOptions& given) {
    CliOptions options;
    options.command = job.command;
    options.commandName = JobCommandName(job.command);
    options.commandArguments = CommandArguments(job);
    for (const QString& item : job.items) {
        options.itemSources.push_back({false, item});
    }
    options.dedupe = job.removeDuplicates;
    options.source = job.showSourceFilename;
    options.clipboardFormat = given.clipboardFormat;
    options.nullTerminated = given.nullTerminated;
    options.quiet = given.quiet;
    options.problemsFile = given.problemsFile;
    if (!given.saveText.isEmpty() || !given.saveXlsx.isEmpty()) {
        options.saveText = given.saveText;
        options.saveXlsx = given.saveXlsx;
    } else if (job.output == JobOutputFormat::Text) {
        options.saveText = job.outputPath;
        options.outputFromJob = true;
    } else if (job.output == JobOutputFormat::Xlsx) {
        options.saveXlsx = job.outputPath;
        options.outputFromJob = true;
    }
    return options;
}

// "run JOB": a job file that cannot be taken is a usage error naming the file and the field,
// and nothing is read or written.
int RunJob(const CliOptions& given, const CliStreams& streams, const CliRun*& made) {
    Job job;
    try {
        job = ReadJobFile(given.runJob);
    } catch (const JobFileError& error) {
        DiagnosticOutput diagnostics(streams.err, false);
        diagnostics.message(u"run: "_s + error.description());
        return kExitUsage;
    }
    auto* run = new CliRun(JobRunOptions(job, given), job.inputs, streams);
    made = run;
    run->setJobFile(given.runJob);
    return run->run();
}

}  // namespace

int RunCli(const CliOptions& options, const CliStreams& streams) {
    // What runs out of memory (or of threads) outside the run's own traps ends the program
    // with one line made without memory, never with an abort.
    const CliRun* run = nullptr;
    try {
        if (!options.runJob.isEmpty()) {
            return RunJob(options, streams, run);
        }
        // The run and its results table are deliberately never freed: the program ends right
        // after, and freeing millions of rows one by one cost about 15% of a run's time.
        auto* made = new CliRun(options, InputsInGatherOrder(options), streams);
        run = made;
        return options.writeJob.isEmpty() ? made->run() : made->writeJob();
    } catch (const std::bad_alloc&) {
        ReleaseMemoryReserve();
    } catch (const std::system_error&) {
        ReleaseMemoryReserve();
    }
    // A run that said it ran short of memory is not told again.
    if (run == nullptr || !run->ranShortOfMemory()) {
        std::fputs("tallowin-cli: Out of memory\n", streams.err);
    }
    return StopSignal() != 0 ? 128 + StopSignal() : kExitInputProblem;
}

}  // namespace tallowin
