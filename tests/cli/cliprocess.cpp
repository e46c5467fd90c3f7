/*
 * Starts the built tallowin-cli through QProcess and collects what it writes, for the command-line
 * tests. RunTallowinCli applies a CliLaunch: working folder, environment, redirections and
 * standard input, plus, in the child before exec, dropped file privileges and an address-space
 * limit. It then hands the process to FinishTallowinCli. CheckCase fills a fresh folder, runs one
 * CliCase there and compares every part, and PrintTo makes gtest show QByteArray mismatches as
 * escaped text.
 */
#include "cli/cliprocess.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFileInfo>
#include <QProcess>

// gtest uses this overload when it prints a QByteArray; e.g. the bytes a, 0xE9 and newline print
// as "a\xe9\n".
void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            *out << "\\n";
        } else if (byte == '\r') {
            *out << "\\r";
        } else if (byte == '\t') {
            *out << "\\t";
        } else if (byte == '"' || byte == '\\') {
            *out << '\\' << c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            static const char digits[] = "0123456789abcdef";
            *out << "\\x" << digits[byte >> 4] << digits[byte & 15];
        } else {
            *out << c;
        }
    }
    *out << '"';
}

namespace tallowin::testing {

namespace {

// Takes the privileges that pass over file permissions out of what a program started from this
// process may hold. Only root holds them, so for a user there is nothing to give up.
bool GiveUpFilePrivileges() {
    // Dropping from the capability bounding set keeps these two capabilities out of any program
    // this process execs; the call needs CAP_SETPCAP and fails without it.
    if (::geteuid() != 0) {
        return true;
    }
    return ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
           ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
}

}  // namespace

bool CanRunWithoutFilePrivileges() {
    // The attempt runs in a forked child that exits at once, so the test process keeps its own
    // bounding set; a failed fork (-1) gives false.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(GiveUpFilePrivileges() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

CliOutcome RunTallowinCli(const QStringList& arguments, const CliLaunch& launch) {
    QProcess process;
    process.setProgram(QStringLiteral(TALLOWIN_CLI_PATH));
    process.setArguments(arguments);
    process.setWorkingDirectory(launch.workingFolder);
    process.setProcessEnvironment(launch.environment);
    if (!launch.standardOutputFile.isEmpty()) {
        process.setStandardOutputFile(launch.standardOutputFile);
    }
    if (!launch.standardErrorFile.isEmpty()) {
        process.setStandardErrorFile(launch.standardErrorFile);
    }
    const bool withoutPrivileges = launch.withoutFilePrivileges;
    const qint64 addressSpace = launch.addressSpaceLimit;
    if (withoutPrivileges || addressSpace > 0) {
        // Runs in the child between fork and exec; exiting with 126 makes a failed setup show as
        // that status rather than as a run without the limits.
        process.setChildProcessModifier([withoutPrivileges, addressSpace] {
            if (withoutPrivileges && !GiveUpFilePrivileges()) {
                ::_exit(126);
            }
            // Soft and hard limits are equal, so the program cannot raise its own.
            const rlimit limit{rlim_t(addressSpace), rlim_t(addressSpace)};
            if (addressSpace > 0 && ::setrlimit(RLIMIT_AS, &limit) != 0) {
                ::_exit(126);
            }
        });
    }
    process.start();
    // Written while the run is waited for, however much the pipe takes at a time.
    process.write(launch.standardInput);
    // Closing the write channel lets the program see end of input once the bytes are taken.
    process.closeWriteChannel();
    return FinishTallowinCli(process);
}

CliOutcome FinishTallowinCli(QProcess& process) {
    CliOutcome outcome;
    // A process already seen to end is not waited for again.
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(120000)) {
        // After 120000 ms, two minutes, the run is killed and reaped, and the empty outcome with
        // status -1 is returned.
        ADD_FAILURE() << "tallowin-cli did not finish: " << process.errorString().toStdString();
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    // A crash or kill gives -1, which no normal exit code (0..255) equals.
    outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return outcome;
}

void CheckCase(const CliCase& cliCase) {
    TempFolder folder;
    for (const FixtureFile& file : cliCase.files) {
        folder.write(file.path, file.bytes);
    }
    CliLaunch launch;
    launch.workingFolder = folder.path();
    launch.standardInput = cliCase.in;
    const CliOutcome outcome = RunTallowinCli(cliCase.arguments, launch);
    EXPECT_EQ(outcome.out, cliCase.out);
    EXPECT_EQ(outcome.err, cliCase.err);
    EXPECT_EQ(outcome.status, cliCase.status);
    for (const FixtureFile& file : cliCase.written) {
        SCOPED_TRACE(file.path.toStdString());
        // ASSERT ends CheckCase at the first missing file, skipping its contents and the
        // notWritten checks.
        ASSERT_TRUE(QFileInfo::exists(folder.filePath(file.path)));
        EXPECT_EQ(ReadAll(folder.filePath(file.path)), file.bytes);
    }
    for (const QString& path : cliCase.notWritten) {
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(path))) << path.toStdString();
    }
}

}  // namespace tallowin::testing
