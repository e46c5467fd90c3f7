/*
 * Runs the program with its standard error on a pseudo-terminal, so the program writes as it would
 * to a terminal, then reads back every byte the terminal received. PseudoTerminal opens the pair.
 * RunWithTerminalStderr gives the slave end to the child as standard error and drains the master
 * after the child exits. The tests then check the progress line, the escape sequences on it and
 * how messages interleave with it, while standard output, still a QProcess pipe, holds only
 * results.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <QProcess>

#include "cli/cliprocess.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// A pseudo-terminal whose far end becomes the program's standard error.
class PseudoTerminal {
public:
    // The master is opened, granted and unlocked before the slave is opened by name; a failure at
    // any step leaves the slave at -1, which isOpen reports.
    PseudoTerminal() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0) {
            m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        }
    }
    ~PseudoTerminal() {
        // A descriptor still at -1 was never opened and is skipped.
        for (int fd : {m_master, m_slave}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    bool isOpen() const { return m_slave >= 0; }
    int slave() const { return m_slave; }

    // Everything written to the terminal so far.
    QByteArray drain() const {
        QByteArray all;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got <= 0) {
                return all;
            }
            all.append(buffer, got);
        }
    }

private:
    int m_master = -1;
    int m_slave = -1;
};

struct TerminalOutcome {
    QByteArray out;
    QByteArray terminal;
    int status = -1;
};

TerminalOutcome RunWithTerminalStderr(const QStringList& arguments, const QString& folder) {
    PseudoTerminal terminal;
    EXPECT_TRUE(terminal.isOpen());
    QProcess process;
    process.setProgram(QStringLiteral(TALLOWIN_CLI_PATH));
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    const int slave = terminal.slave();
    // Runs in the child before exec and replaces only its standard error with the slave end;
    // standard input and output stay with QProcess.
    process.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    process.start();
    // Gives the child an empty standard input at once, so nothing waits on it.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    // Draining happens after the child finished, so the bytes read are everything it wrote to the
    // terminal.
    return {process.readAllStandardOutput(), terminal.drain(), process.exitCode()};
}

// Carriage return then erase to end of line, which leaves the progress line empty.
const QByteArray kWipe = "\r\x1b[K";

TEST(CliProgress, ShownOnATerminalAndWipedAtTheEnd) {
    TempFolder folder;
    folder.write(u"a.csv"_s, "1\n");
    folder.write(u"b.csv"_s, "2\n");
    const TerminalOutcome outcome =
        RunWithTerminalStderr({u"all"_s, u"a.csv"_s, u"b.csv"_s}, folder.path());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, QByteArray("1\n2\n"));
    // With two files, the first shows 50%, one of two. The update starts with a carriage return
    // and ends with an erase, with no newline, so each update overwrites the last.
    EXPECT_TRUE(outcome.terminal.startsWith("\r[ 50%] Processing: a.csv\x1b[K"))
        << outcome.terminal.toStdString();
    EXPECT_TRUE(outcome.terminal.endsWith(kWipe));
    // Progress never moves the terminal to a new line.
    EXPECT_FALSE(outcome.terminal.contains('\n'));
}

// A name that would clear the screen and ring the bell reaches the terminal escaped, in the
// progress line and in messages; the only escape sequences are the program's own.
TEST(CliProgress, ControlCharactersOfNamesAreShownEscaped) {
    TempFolder folder;
    folder.write(u"a\x1b[2J\a.csv"_s, "1\n");
    const TerminalOutcome outcome = RunWithTerminalStderr(
        {u"all"_s, u"a\x1b[2J\a.csv"_s, u"m\x1b]0;title\a.csv"_s}, folder.path());
    // Status 1 comes from the second name, which does not exist.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, QByteArray("1\n"));
    EXPECT_TRUE(outcome.terminal.startsWith("\r[ 50%] Processing: a\\x1b[2J\\x07.csv\x1b[K"))
        << outcome.terminal.toStdString();
    EXPECT_TRUE(outcome.terminal.contains(
        kWipe + "tallowin-cli: all: File not found: m\\x1b]0;title\\x07.csv\r\n"))
        << outcome.terminal.toStdString();
    EXPECT_FALSE(outcome.terminal.contains('\a'));
    // Every ESC on the terminal must open an erase sequence, so none came from the names.
    EXPECT_EQ(outcome.terminal.count('\x1b'), outcome.terminal.count("\x1b[K"));
}

TEST(CliProgress, MessagesWipeTheProgressLineFirst) {
    TempFolder folder;
    folder.write(u"a.csv"_s, "1\n");
    const TerminalOutcome outcome =
        RunWithTerminalStderr({u"all"_s, u"a.csv"_s, u"m.csv"_s}, folder.path());
    // Status 1 because m.csv is missing.
    EXPECT_EQ(outcome.status, 1);
    // The terminal shows each line end as CR LF.
    EXPECT_TRUE(outcome.terminal.contains(kWipe + "tallowin-cli: all: File not found: m.csv\r\n"))
        << outcome.terminal.toStdString();
}

// The text-set run shows its progress only in the results table's caption.
TEST(CliProgress, TextSetShowsTheFileLookedAt) {
    TempFolder folder;
    folder.write(u"a.csv"_s, "pear\n");
    const TerminalOutcome outcome =
        RunWithTerminalStderr({u"textset"_s, u"--item"_s, u"ea"_s, u"a.csv"_s}, folder.path());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, QByteArray("pear\n"));
    // This caption takes the place of the percentage line that the all run shows.
    EXPECT_TRUE(outcome.terminal.startsWith("\rResults - Looking at: a.csv\x1b[K"))
        << outcome.terminal.toStdString();
    EXPECT_TRUE(outcome.terminal.endsWith(kWipe));
}

TEST(CliProgress, QuietShowsNothing) {
    TempFolder folder;
    folder.write(u"a.csv"_s, "1\n");
    // Both spellings must leave the terminal untouched, without even the final wipe.
    for (const QString& quiet : {u"-q"_s, u"--quiet"_s}) {
        const TerminalOutcome outcome =
            RunWithTerminalStderr({u"all"_s, quiet, u"a.csv"_s}, folder.path());
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.terminal, QByteArray());
    }
}

}  // namespace
}  // namespace tallowin::testing
