#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "extract/extractionrun.h"
#include "extract/rundescription.h"
#include "support/fakehost.h"
#include "support/fakes.h"
#include "support/testfiles.h"

namespace tallowin::testing {

// A pointer of its own, as the marker and text-set windows show, recording every change.
class FakePointer final : public BusyIndicator {
public:
    void setBusyPointer(bool busy) override {
        busyPointer = busy;
        changes.push_back(busy);
    }
    bool isBusyPointer() const override { return busyPointer; }

    bool busyPointer = false;
    std::vector<bool> changes;
};

// What an engine command runs against: fake services, a fake window, a folder for the input
// files, the description of the run, the window's busy flag and the program's ending flag. A
// plain struct, for a test that needs several in turn.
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

    // A context over these that runs `described` as it stands now; results go to the host's
    // table unless a sink is given, and the run shows the host's pointer.
    ExtractionContext context(ResultSink* sink = nullptr, qsizetype blockBytes = 0) {
        redescribe();
        ExtractionContext built{host, fake.platform, live, sink, blockBytes};
        built.busy = &busy;
        built.programEnding = &ending;
        return built;
    }

    // Hands the run `described` as it stands now, as a window does when the user edits a
    // text, a marker, an item or an option: the run takes it at its next yield.
    void redescribe() { live.update(described); }

    TempFolder folder;
    FakePlatform fake;
    FakeHost host;
    RunDescription described;
    LiveRun live;
    bool busy = false;
    bool ending = false;
};

// The same as a test fixture.
class ExtractionTest : public ::testing::Test, public ExtractionSetup {};

}  // namespace tallowin::testing
