#include "cli/climain.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli/clihelp.h"
#include "cli/clioptions.h"
#include "cli/clirun.h"
#include "cli/stopsignals.h"
#include "core/memorytuning.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tallowin {

namespace {

// A write that failed makes what would have been a success status 1; a failure keeps its own.
int Print(std::FILE* stream, const QString& text, int status) {
    const QByteArray bytes = text.toUtf8();
    // A text larger than the stream's buffer is written as it is given, so the fwrite itself
    // can fail and leave nothing for fflush to report.
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    const bool flushed = std::fflush(stream) == 0;
    return written && flushed ? status : (status == kExitSuccess ? kExitInputProblem : status);
}

#ifndef _WIN32
// A standard stream the caller closed (`<&-`, `>&-`) is held by /dev/null opened the other
// way, so its reads or writes fail as on a closed stream ("Bad file descriptor"), and no
// descriptor the program opens later takes its number and is read or written in its place.
void HoldClosedStandardStreams() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        const int held = open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != descriptor) {
            dup2(held, descriptor);
            close(held);
        }
    }
}
#endif

}  // namespace

int CliMain(int argc, char* argv[]) {
#ifdef _WIN32
    // Results are written byte for byte: no LF becomes CR LF on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
#else
    HoldClosedStandardStreams();
#endif
    // Until the run installs its handlers, a stop signal waits, and no thread started
    // meanwhile ever takes one.
    BlockStopSignals();
    tallowin::KeepLargeBuffersForReuse();
    QCoreApplication app(argc, argv);
#ifdef _WIN32
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
#else
    // Qt's own decoding would turn bytes that are not UTF-8 into U+FFFD, losing the name.
    const QStringList arguments = ArgumentsFromNative(argc, argv);
#endif

    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    switch (parsed.action) {
        case ParsedCommandLine::Action::Help:
            return Print(stdout, HelpText(), kExitSuccess);
        case ParsedCommandLine::Action::Version:
            return Print(stdout, VersionText(), kExitSuccess);
        case ParsedCommandLine::Action::UsageError:
            return Print(stderr, UsageErrorText(parsed.error), kExitUsage);
        case ParsedCommandLine::Action::Run:
            break;
    }
    CliStreams streams;
    streams.errIsTerminal = isatty(fileno(stderr)) != 0;
#if defined(F_SETPIPE_SZ)
    // Into a pipe, results go in writes of a megabyte: a larger pipe takes each at once instead
    // of sixteen pages at a time, so the reader and this program switch far less often.
    fcntl(fileno(stdout), F_SETPIPE_SZ, 1 << 20);
#endif
    const int status = RunCli(parsed.options, streams);
    // Everything is written; ending here leaves the results to the operating system.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace tallowin
