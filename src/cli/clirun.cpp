#include "cli/clirun.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "cli/clihost.h"
#include "cli/cliplatform.h"
#include "cli/clisink.h"
#include "cli/diagnosticoutput.h"
#include "cli/inputgathering.h"
#include "cli/outputchecks.h"
#include "cli/resultoutputs.h"
#include "cli/stopsignals.h"
#include "cli/utf8output.h"
#include "core/failure.h"
#include "core/memorytuning.h"
#include "core/paths.h"
#include "extract/commandtable.h"
#include "extract/extractionrun.h"
#include "extract/textsets.h"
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
    // `options` names the outputs; `run` is what to run, its text-set items completed by the
    // --item and --items-file of `options`.
    CliRun(CliOptions options, RunDescription run, const CliStreams& streams)
        : m_options(std::move(options)),
          m_run(std::move(run)),
          m_diagnostics(streams.err, streams.errIsTerminal && !m_options.quiet),
          m_services(m_diagnostics, m_options.commandName),
          m_host(m_diagnostics),
          m_out(streams.out, &m_services.operations()),
          m_outputs(m_parts, m_out, m_host.resultTable()) {}

    int run() {
        InstallStopSignals(m_services.operations());
        m_services.errors().onReport = [this] { m_parts.problem = true; };
        // Results found before the input stalls are not held back by the output's buffer.
        m_services.events().onWait = [this] { m_out.flush(); };
        if (!OutputsApart(m_parts, RunOutputs(m_options), m_jobFile)) {
            return kExitUsage;
        }
        InputGathering(m_parts, m_host.inputFileList()).gatherInputs(m_run.current().inputs);
        gatherItems();
        if (!halted() &&
            !OutputsNotInputs(m_parts, RunOutputs(m_options),
                              FilesRead(m_host.inputFileList().rowTexts(), m_run.current().inputs,
                                        m_options.itemSources))) {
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
                cutShort = !m_outputs.write(m_shortOfMemory) || cutShort;
            }
        }
        m_outputs.writeProblems();
        if (const int signal = StopSignal(); signal != 0 && cutShort) {
            m_diagnostics.endProgress();
            m_diagnostics.message(u"stopped"_s);
            return 128 + signal;
        }
        if (refused) {
            return kExitUsage;
        }
        // A message that could not be written is an output not written.
        return m_parts.problem || m_diagnostics.failed() ? kExitInputProblem : kExitSuccess;
    }

    // The run stopped because memory ran short, and said so.
    bool ranShortOfMemory() const { return m_shortOfMemory; }

    // The job file being run, which no output may replace.
    void setJobFile(const QString& path) { m_jobFile = path; }

    // --write-job: the job the command line describes, with its text-set items gathered as a
    // run gathers them and every path made absolute, written without running anything.
    int writeJob() {
        std::vector<NamedOutput> outputs = RunOutputs(m_options);
        outputs.insert(outputs.begin(), {u"--write-job"_s, m_options.writeJob});
        if (!OutputsApart(m_parts, outputs, m_jobFile)) {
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
        if (!OutputsNotInputs(m_parts, outputs, inputs)) {
            return kExitUsage;
        }
        gatherItems();
        if (m_parts.problem) {
            m_diagnostics.message(m_options.commandName + u": --write-job: "_s +
                                  ShownPath(m_options.writeJob) + u" was not written"_s);
            return kExitInputProblem;
        }
        const QString here = WorkingFolder();
        Job job;
        static_cast<RunDescription&>(job) = m_run.current();
        for (RunInput& input : job.inputs) {
            input.path = AbsolutePath(input.path, here);
        }
        for (const auto& [path, format] : {std::pair{&m_options.saveText, JobOutputFormat::Text},
                                           std::pair{&m_options.saveXlsx, JobOutputFormat::Xlsx},
                                           std::pair{&m_options.saveCsv, JobOutputFormat::Csv}}) {
            if (!path->isEmpty()) {
                job.output = format;
                job.outputPath = AbsolutePath(*path, here);
            }
        }
        try {
            WriteJobFile(job, m_options.writeJob);
        } catch (const std::exception& error) {
            m_parts.inputProblem(u"--write-job: "_s + DescribeException(error));
            return kExitInputProblem;
        }
        return m_diagnostics.failed() ? kExitInputProblem : kExitSuccess;
    }

private:
    // Items are added as "Add Item" adds them (an empty one is not) and loaded from files as
    // "Load Multiple Items From Text File" loads them, in the order of the command line.
    void gatherItems() {
        MemoryTextSetList items(m_run.current().items);
        InputGathering(m_parts, m_host.inputFileList()).gatherItems(items);
        RunDescription run = m_run.current();
        run.items = items.items();
        m_run.update(std::move(run));
    }

    bool halted() { return m_parts.halted(); }

    // Runs the command; false when it refused to run, as the window would with a message.
    bool runCommand() {
        // Anything else the command would show in a message box is passed on as a note.
        m_services.dialogs().onMessage = [&](const QString& text) {
            m_diagnostics.message(m_options.commandName + u": "_s + text);
        };
        // Problems of the run are judged by the sink.
        m_services.errors().onReport = nullptr;
        CliSink::Settings settings;
        settings.dedupe = m_run.current().removeDuplicates;
        settings.source = m_run.current().showSourceFilename;
        settings.terminator = m_options.nullTerminated ? '\0' : '\n';
        settings.collect = m_outputs.collects();
        settings.csv = m_options.csv && !settings.collect;
        settings.records = m_run.current().fields && EntryOf(m_run.current().command).readsRecords;
        // "numbers" reports each LIST piece that does not convert before it begins the first
        // file; those are no input problems, and the run goes on with the pieces it has.
        settings.earlyProblemsAreNotes = m_run.current().command == Command::Numbers;
        CliSink sink(settings, m_host, m_services.platform(), m_run, m_services.errors(),
                     m_diagnostics, m_options.commandName, m_out);
        ExtractionContext context{m_host, m_services.platform(), m_run, &sink};
        Extract(context, kProgramName + u'.' + m_options.commandName);
        sink.finish();
        m_diagnostics.endProgress();
        m_services.dialogs().onMessage = nullptr;
        m_services.errors().onReport = [this] { m_parts.problem = true; };
        m_parts.problem = m_parts.problem || sink.hadProblem();
        m_shortOfMemory = sink.ranShortOfMemory();
        return !sink.refused();
    }

    const CliOptions m_options;
    LiveRun m_run;
    DiagnosticOutput m_diagnostics;
    CliPlatform m_services;
    CliRunParts m_parts{m_options, m_diagnostics, m_services};
    CliHost m_host;
    Utf8Output m_out;
    ResultOutputs m_outputs;
    QString m_jobFile;  // the job file run, if any
    bool m_shortOfMemory = false;
};

// The outputs of a run of `job`: its output unless the command line names one of its own
// (--save-text, --save-xlsx); the command line's other output options hold as given.
CliOptions JobRunOptions(const Job& job, const CliOptions& given) {
    CliOptions options;
    options.command = job.command;
    options.commandName = EntryOf(job.command).name;
    options.clipboardFormat = given.clipboardFormat;
    options.nullTerminated = given.nullTerminated;
    options.quiet = given.quiet;
    options.problemsFile = given.problemsFile;
    options.csv = given.csv;
    options.csvNoBom = given.csvNoBom;
    if (!given.saveText.isEmpty() || !given.saveXlsx.isEmpty() || !given.saveCsv.isEmpty()) {
        options.saveText = given.saveText;
        options.saveXlsx = given.saveXlsx;
        options.saveCsv = given.saveCsv;
    } else if (job.output == JobOutputFormat::Text) {
        options.saveText = job.outputPath;
        options.outputFromJob = true;
    } else if (job.output == JobOutputFormat::Xlsx) {
        options.saveXlsx = job.outputPath;
        options.outputFromJob = true;
    } else if (job.output == JobOutputFormat::Csv) {
        options.saveCsv = job.outputPath;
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
    // An empty item is no item, as "Add Item" does not add one.
    RunDescription described = job;
    described.items.removeAll(QString());
    auto* run = new CliRun(JobRunOptions(job, given), std::move(described), streams);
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
        auto* made = new CliRun(options, RunOfCommandLine(options), streams);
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
