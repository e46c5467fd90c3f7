#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "extract/extractionrun.h"
#include "support/fakehost.h"
#include "support/fakes.h"
#include "support/testfiles.h"

namespace tallowin::testing {

// What an engine command runs against: fake services, a fake window, a folder for the input
// files and the window's busy flag. A plain struct, for a test that needs several in turn.
struct ExtractionSetup {
    // Writes the file into the folder, adds it to the input file list and gives its path.
    QString addFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.write(name, bytes);
        host.files.appendRow(path);
        return path;
    }

    // The same for each {name, bytes} of `files`, in order; gives their paths.
    template <typename Files>
    QStringList addFiles(const Files& files) {
        QStringList paths;
        for (const auto& [name, bytes] : files) {
            paths.append(addFile(name, bytes));
        }
        return paths;
    }

    // A context over these; results go to the host's table unless a sink is given.
    ExtractionContext context(ResultSink* sink = nullptr, qsizetype blockBytes = 0) {
        return {host, fake.platform, busy, sink, blockBytes};
    }

    TempFolder folder;
    FakePlatform fake;
    FakeHost host;
    bool busy = false;
};

// The same as a test fixture.
class ExtractionTest : public ::testing::Test, public ExtractionSetup {};

}  // namespace tallowin::testing
