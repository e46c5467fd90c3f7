#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <functional>

#include "cli/clioptions.h"
#include "cli/cliprocess.h"
#include "cli/clirun.h"
#include "os/filesystem.h"
#include "support/fakefilesystem.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

const QByteArray kOldTarget = "an older file, kept as it was\r\n";
const QByteArray kStopped = "tallowin-cli: stopped\n";

// Lines of a plain CSV file, about `megabytes` MB in all; `all` prints them unchanged.
QByteArray ManyLines(int megabytes) {
    const QByteArray line = "2026-12-13,quick brown fox,jumps over the lazy dog,12345\n";
    return line.repeated(qsizetype(megabytes) * 1024 * 1024 / line.size());
}

// One letter of /proc/PID/stat: R, S, D running or waiting, T stopped, Z ended; 0 when gone.
char ProcessState(qint64 pid) {
    QFile stat(u"/proc/"_s + QString::number(pid) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && end + 2 < text.size() ? text[end + 2] : char(0);
}

// The paths of the files the process has open.
QStringList OpenFiles(qint64 pid) {
    const QString folder = u"/proc/"_s + QString::number(pid) + u"/fd"_s;
    QStringList paths;
    for (const QString& fd :
         QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        char target[4096];
        const QByteArray link = QFile::encodeName(folder + u'/' + fd);
        const ssize_t size = ::readlink(link.constData(), target, sizeof target);
        if (size > 0) {
            paths.append(QFile::decodeName(QByteArray(target, size)));
        }
    }
    return paths;
}

bool HasOpenBelow(qint64 pid, const QString& folder) {
    const QString prefix = QFileInfo(folder).canonicalFilePath() + u'/';
    for (const QString& path : OpenFiles(pid)) {
        if (path.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

// Freezes the process again and again until `reached` holds of it, then queues `signal` before
// letting it go on: the signal lands at the point seen, however busy the machine is. False
// when the process ended first.
bool SignalWhen(qint64 pid, int signal, const std::function<bool()>& reached) {
    for (;;) {
        if (::kill(pid, SIGSTOP) != 0) {
            return false;
        }
        char state = ProcessState(pid);
        while (state != 'T' && state != 't' && state != 'Z' && state != 0) {
            QThread::usleep(100);
            state = ProcessState(pid);
        }
        if (state == 'Z' || state == 0) {
            return false;
        }
        const bool now = reached();
        if (now) {
            ::kill(pid, signal);
        }
        ::kill(pid, SIGCONT);
        if (now) {
            return true;
        }
        QThread::usleep(500);
    }
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden |
                                  QDir::System);
}

// When the signal comes: while the input is read, while the output file is written, or
// (for a workbook) once its file is being put together from the rows written.
enum class During { Reading, Saving, PackingWorkbook };

struct StopCase {
    const char* name;
    int signal;
    int status;
    QString saveOption;  // --save-text or --save-xlsx
    During during;
};

// A large input (about 200 MB, so that reading it and saving its results take long enough to be
// caught at), made once for every case.
class StoppedSave : public ::testing::TestWithParam<StopCase> {
protected:
    static void SetUpTestSuite() {
        s_input = new TempFolder;
        s_input->write(u"big.csv"_s, ManyLines(200));
    }
    static void TearDownTestSuite() {
        delete s_input;
        s_input = nullptr;
    }
    static TempFolder* s_input;
};

TempFolder* StoppedSave::s_input = nullptr;

// The target keeps its old bytes, nothing else is left beside it or in the temporary folder,
// the problems met before the stop are kept, and "stopped" is the last line.
TEST_P(StoppedSave, LeavesTheTargetAsItWas) {
    const StopCase& stopCase = GetParam();
    TempFolder folder;
    const QString target = folder.write(u"out/target"_s, kOldTarget);
    const QString outFolder = folder.filePath(u"out"_s);
    const QString scratch = folder.filePath(u"scratch"_s);
    ASSERT_TRUE(QDir().mkpath(scratch));
    const QString input = s_input->filePath(u"big.csv"_s);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TMPDIR"_s, scratch);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(TALLOWIN_CLI_PATH),
                  {u"all"_s, u"gone.csv"_s, input, stopCase.saveOption, target,
                   u"--problems-file"_s, u"problems.txt"_s});
    ASSERT_TRUE(process.waitForStarted());
    process.closeWriteChannel();
    const qint64 pid = process.processId();
    const QString canonicalInput = QFileInfo(input).canonicalFilePath();
    const bool signalled = SignalWhen(pid, stopCase.signal, [&] {
        if (stopCase.during == During::Reading) {
            return OpenFiles(pid).contains(canonicalInput);
        }
        if (stopCase.during == During::PackingWorkbook) {
            return HasOpenBelow(pid, outFolder) || HasOpenBelow(pid, scratch);
        }
        // The text is written to a file beside the target; the workbook is built in a folder
        // of its own in the temporary folder first.
        return HasOpenBelow(pid, outFolder) || !Entries(scratch).isEmpty();
    });
    const CliOutcome outcome = FinishTallowinCli(process);
    ASSERT_TRUE(signalled) << "the run ended before it could be stopped";

    EXPECT_EQ(outcome.status, stopCase.status);
    EXPECT_EQ(outcome.out, QByteArray());
    EXPECT_EQ(outcome.err, "tallowin-cli: all: File not found: gone.csv\n" + kStopped);
    // Compared by its start, so that a replaced target of hundreds of MB is not printed whole.
    EXPECT_EQ(ReadAll(target).left(kOldTarget.size() + 64), kOldTarget);
    EXPECT_EQ(Entries(outFolder), QStringList{u"target"_s});
    EXPECT_EQ(Entries(scratch), QStringList());
    EXPECT_EQ(ReadAll(folder.filePath(u"problems.txt"_s)),
              QByteArray("tallowin-cli: all: File not found: gone.csv\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, StoppedSave,
    ::testing::Values(
        StopCase{"InterruptWhileReadingBeforeText", SIGINT, 130, u"--save-text"_s, During::Reading},
        StopCase{"InterruptWhileWritingText", SIGINT, 130, u"--save-text"_s, During::Saving},
        StopCase{"TerminateWhileReadingBeforeWorkbook", SIGTERM, 143, u"--save-xlsx"_s,
                 During::Reading},
        StopCase{"TerminateWhileWritingWorkbook", SIGTERM, 143, u"--save-xlsx"_s, During::Saving},
        StopCase{"HangupWhileWritingText", SIGHUP, 129, u"--save-text"_s, During::Saving},
        StopCase{"InterruptWhilePackingWorkbook", SIGINT, 130, u"--save-xlsx"_s,
                 During::PackingWorkbook},
        StopCase{"HangupWhilePackingWorkbook", SIGHUP, 129, u"--save-xlsx"_s,
                 During::PackingWorkbook}),
    CaseName());

// A kill cannot be answered, yet it leaves nothing either: the file that would replace the
// target has no name until it is complete, and nothing goes to the temporary folder.
class KilledSave : public StoppedSave {};

TEST_P(KilledSave, LeavesNothingTemporary) {
    const StopCase& stopCase = GetParam();
    TempFolder folder;
    const QString target = folder.write(u"out/target"_s, kOldTarget);
    const QString outFolder = folder.filePath(u"out"_s);
    const QString scratch = folder.filePath(u"scratch"_s);
    ASSERT_TRUE(QDir().mkpath(scratch));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TMPDIR"_s, scratch);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TALLOWIN_CLI_PATH),
                  {u"all"_s, s_input->filePath(u"big.csv"_s), stopCase.saveOption, target});
    ASSERT_TRUE(process.waitForStarted());
    process.closeWriteChannel();
    const qint64 pid = process.processId();
    // The moment the output's own file is being written.
    const bool signalled = SignalWhen(
        pid, SIGKILL, [&] { return HasOpenBelow(pid, outFolder) || HasOpenBelow(pid, scratch); });
    process.waitForFinished();
    ASSERT_TRUE(signalled) << "the run ended before it could be killed";
    EXPECT_EQ(ReadAll(target), kOldTarget);
    EXPECT_EQ(Entries(outFolder), QStringList{u"target"_s});
    EXPECT_EQ(Entries(scratch), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cli, KilledSave,
                         ::testing::Values(StopCase{"KillWhileWritingText", SIGKILL, -1,
                                                    u"--save-text"_s, During::Saving},
                                           StopCase{"KillWhilePackingWorkbook", SIGKILL, -1,
                                                    u"--save-xlsx"_s, During::PackingWorkbook}),
                         CaseName());

// Printing into a pipe nobody reads, the program waits in a write. A signal ends that write and
// the run, though the pipe is never read again, and what reached the pipe is the start of the
// whole output.
TEST(CliStop, PrintingIntoAFullPipeEndsKeepingWhatWasPrinted) {
    TempFolder folder;
    const QByteArray lines = ManyLines(32);
    folder.write(u"big.csv"_s, lines);
    const QString fifo = folder.filePath(u"stdout"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader =
        ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setStandardOutputFile(fifo);
    process.start(QStringLiteral(TALLOWIN_CLI_PATH), {u"all"_s, u"big.csv"_s});
    ASSERT_TRUE(process.waitForStarted());
    process.closeWriteChannel();
    // Once the pipe is full to its last page, the program is in a write that cannot go on (a
    // write leaves part of a page unused now and then, so the pipe seldom holds its size).
    for (;;) {
        int held = 0;
        ASSERT_EQ(::ioctl(reader, FIONREAD, &held), 0);
        if (held > 0 && held > ::fcntl(reader, F_GETPIPE_SZ) - 4096) {
            break;
        }
        ASSERT_FALSE(process.waitForFinished(1)) << "the run ended before the pipe was full";
    }
    ::kill(process.processId(), SIGINT);
    const CliOutcome outcome = FinishTallowinCli(process);
    QByteArray printed;
    char buffer[65536];
    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
        printed.append(buffer, got);
    }
    ::close(reader);
    EXPECT_EQ(outcome.status, 130);
    EXPECT_EQ(outcome.err, kStopped);
    EXPECT_FALSE(printed.isEmpty());
    EXPECT_LT(printed.size(), lines.size());
    EXPECT_TRUE(lines.startsWith(printed)) << "the printed results are not a prefix";
}

// A stop signal that comes once the last file has replaced its target stopped nothing: the run
// is whole, and says so by its status. The signal is raised inside the run, right after the
// rename that puts the file in place, so it lands exactly there; the run is a child process of
// its own, whose signal handlers and stop state end with it.
TEST(CliStopDeathTest, ASignalAfterTheLastFileIsInPlaceStopsNothing) {
    GTEST_FLAG_SET(death_test_style, "fast");
    TempFolder folder;
    const QString input = folder.write(u"in.csv"_s, "one\ntwo\n");
    const QString target = folder.write(u"out.txt"_s, kOldTarget);
    for (const QString& save : {u"--save-text"_s, u"--save-xlsx"_s}) {
        const ParsedCommandLine parsed = ParseCommandLine({u"all"_s, input, save, target});
        ASSERT_EQ(parsed.action, ParsedCommandLine::Action::Run);
        EXPECT_EXIT(
            {
                FakeFileSystem files;
                files.afterRename([] { std::raise(SIGINT); });
                const FileSystemOverride override(files);
                std::exit(RunCli(parsed.options, CliStreams{}));
            },
            ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("stopped")))
            << save.toStdString();
        EXPECT_NE(ReadAll(target), kOldTarget) << save.toStdString();
    }
}

// How many bytes the process has read so far (rchar of /proc/PID/io); -1 when it is gone.
qint64 BytesRead(qint64 pid) {
    QFile io(u"/proc/"_s + QString::number(pid) + u"/io"_s);
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: ")) {
            return line.sliced(7).toLongLong();
        }
    }
    return -1;
}

// Inside one line of 4 GB (NUL bytes, sparse on disk), a stop ends the run at once: the line
// is searched piece by piece with the stop looked at between pieces. It was once gathered whole
// first, so the run went on reading until the line was complete.
TEST(CliStop, EndsInsideOneHugeLine) {
    TempFolder folder;
    constexpr qint64 kLine = qint64(4) << 30;
    {
        QFile file(folder.filePath(u"huge.csv"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (!file.resize(kLine)) {
            GTEST_SKIP() << "no sparse file of 4 GB here";
        }
    }
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(TALLOWIN_CLI_PATH), {u"containing"_s, u"zzz"_s, u"huge.csv"_s});
    ASSERT_TRUE(process.waitForStarted());
    process.closeWriteChannel();
    const qint64 pid = process.processId();
    // Once far more than a piece has been read, the run is inside the line.
    qint64 read = 0;
    while ((read = BytesRead(pid)) < (qint64(64) << 20)) {
        ASSERT_FALSE(process.waitForFinished(5)) << "the run ended inside the line by itself";
    }
    ::kill(pid, SIGINT);
    // What the run had read when it was last seen before it ended.
    for (qint64 now = read; now >= 0 && !process.waitForFinished(1); now = BytesRead(pid)) {
        read = qMax(read, now);
    }
    const CliOutcome outcome = FinishTallowinCli(process);
    EXPECT_EQ(outcome.status, 130);
    EXPECT_EQ(outcome.err, kStopped);
    EXPECT_LT(read, kLine / 2) << "the run read on to the end of the line after the stop";
}

}  // namespace
}  // namespace tallowin::testing
