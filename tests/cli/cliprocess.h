#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

#include "support/testfiles.h"

// Shows bytes in failure messages with every control and non-ASCII byte escaped.
void PrintTo(const QByteArray& bytes, std::ostream* out);

namespace tallowin::testing {

// Bytes from a literal, embedded NULs included.
template <size_t N>
QByteArray Bytes(const char (&literal)[N]) {
    return QByteArray(literal, qsizetype(N - 1));
}

struct FixtureFile {
    QString path;  // relative to the fixture folder
    QByteArray bytes;
};

struct CliOutcome {
    QByteArray out = {};
    QByteArray err = {};
    int status = -1;
};

// How to start the program beyond its arguments.
struct CliLaunch {
    QString workingFolder = {};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString standardOutputFile = {};  // standard output goes to this file when set
    QString standardErrorFile = {};   // standard error goes to this file when set
    // Standard input is a pipe that holds these bytes and then ends; an empty one ends at once.
    QByteArray standardInput = {};
    // The program is refused what file permissions refuse, as a user's process is, also when
    // the tests run as root: it runs without the privilege to pass over them.
    bool withoutFilePrivileges = false;
    // The program's address space is limited to this many bytes (setrlimit RLIMIT_AS), as
    // `ulimit -v` limits it; 0 for no limit.
    qint64 addressSpaceLimit = 0;
};

// Whether a program can be started withoutFilePrivileges here: always for a user; for root,
// when the system lets it give that privilege up.
bool CanRunWithoutFilePrivileges();

// Waits for a started tallowin-cli and takes what it wrote and its status (-1 when it did
// not end normally); a run that does not end is killed and is a test failure.
CliOutcome FinishTallowinCli(QProcess& process);

// Runs the built tallowin-cli and waits for it.
CliOutcome RunTallowinCli(const QStringList& arguments, const CliLaunch& launch);

// One run on a fixture tree, compared byte for byte: standard output, standard error, the
// exit status, the files the run should write and the files it must not write.
struct CliCase {
    const char* name;
    std::vector<FixtureFile> files = {};
    QStringList arguments = {};
    QByteArray out = {};
    QByteArray err = {};
    int status = 0;
    std::vector<FixtureFile> written = {};
    QStringList notWritten = {};
    QByteArray in = {};  // what standard input holds
};

// Writes the fixture files into a fresh folder, runs the case there and checks every part.
void CheckCase(const CliCase& cliCase);

// The fixture files with more added.
inline std::vector<FixtureFile> With(std::vector<FixtureFile> files,
                                     const std::vector<FixtureFile>& more) {
    files.insert(files.end(), more.begin(), more.end());
    return files;
}

// For INSTANTIATE_TEST_SUITE_P: the case's name.
struct CaseName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};

}  // namespace tallowin::testing
