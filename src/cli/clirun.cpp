#include "cli/clirun.h"

#include <cstring>

#include "cli/clihost.h"
#include "cli/cliplatform.h"
#include "cli/diagnosticoutput.h"
#include "cli/resultprinter.h"
#include "cli/utf8output.h"
#include "extract/extractionrun.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

class CliRun final {
public:
    CliRun(const CliOptions& options, const CliStreams& streams)
        : m_options(options),
          m_streams(streams),
          m_diagnostics(streams.err, streams.errIsTerminal && !options.quiet),
          m_services(m_diagnostics, options.commandName),
          m_host(options.dedupe, options.source, m_diagnostics) {}

    int run() {
        gatherInputs();
        if (!runCommand()) {
            return kExitUsage;
        }
        writeOutputs();
        return m_problem ? kExitInputProblem : kExitSuccess;
    }

private:
    void gatherInputs() {
        ListViewModel& files = m_host.inputFileList();
        for (const QString& file : m_options.files) {
            files.appendRow(file);
        }
    }

    // Runs the command; false when it refused to run, as the window would with a message.
    bool runCommand() {
        bool refused = false;
        m_services.dialogs().onMessage = [&](const QString& text) {
            m_diagnostics.message(m_options.commandName + u": "_s + text);
            refused = true;
        };
        const int reportsBefore = m_services.errors().count();
        bool isBusy = false;
        ExtractionContext context{m_host, m_services.platform(), isBusy};
        const QString location = kProgramName + u'.' + m_options.commandName;
        switch (m_options.command) {
            case CliCommand::All:
                ExtractAllLines(context, location);
                break;
            default:
                m_diagnostics.message(u"'"_s + m_options.commandName +
                                      u"' is not available in this build"_s);
                return false;
        }
        m_diagnostics.endProgress();
        m_services.dialogs().onMessage = nullptr;
        if (m_services.errors().count() > reportsBefore) {
            m_problem = true;
        }
        return !refused;
    }

    void writeOutputs() {
        if (m_options.printsResults()) {
            Utf8Output out(m_streams.out);
            PrintResults(m_host.resultTable(), m_options.nullTerminated ? '\0' : '\n', out);
            if (!out.flush()) {
                m_diagnostics.message(u"standard output: "_s +
                                      QString::fromLocal8Bit(std::strerror(out.error())));
                m_problem = true;
            }
        }
    }

    const CliOptions& m_options;
    const CliStreams& m_streams;
    DiagnosticOutput m_diagnostics;
    CliPlatform m_services;
    CliHost m_host;
    bool m_problem = false;
};

}  // namespace

int RunCli(const CliOptions& options, const CliStreams& streams) {
    return CliRun(options, streams).run();
}

}  // namespace tallowin
