// "Extract All Lines" in the real main window (offscreen) over the files of a folder:
//   window_bench FOLDER
// Prints the run's time in seconds and the longest time the window waited for its events.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

#include "app/form1.h"
#include "core/memorytuning.h"
#include "platform/qt/qtplatform.h"
#include "platform/timeslicedyield.h"

namespace {

// The window's own yield, measuring the longest stretch between two event passes.
class GapMeasuringYield final : public tallowin::EventYield {
public:
    GapMeasuringYield() { m_sinceEvents.start(); }
    void yield() override {
        const qint64 before = m_inner.slice() > 0 ? m_sinceEvents.elapsed() : 0;
        m_inner.yield();
        note(before);
    }
    void waitBriefly() override {
        note(m_sinceEvents.elapsed());
        m_inner.waitBriefly();
        m_sinceEvents.restart();
    }
    qint64 longestGapMs = 0;

private:
    void note(qint64 sinceLast) {
        // TimeSlicedYield processes events once its slice has passed; it restarts our clock.
        if (sinceLast >= m_inner.slice()) {
            longestGapMs = std::max(longestGapMs, sinceLast);
            m_sinceEvents.restart();
        }
    }
    tallowin::TimeSlicedYield m_inner;
    QElapsedTimer m_sinceEvents;
};

class QuietDialogs final : public tallowin::Dialogs {
public:
    tallowin::MessageAnswer message(const QString& text, const QString&, tallowin::MessageIcon,
                                    tallowin::MessageButtons) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return tallowin::MessageAnswer::Ok;
    }
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QStringList&) override { return {}; }
    QString saveFile(const QString&, const QStringList&) override { return {}; }
    QString browseFolder(const QString&, const QString&) override { return {}; }
};

class MemorySettings final : public tallowin::SettingsStore {
public:
    QString read(const QString&, const QString& fallback) const override { return fallback; }
    void write(const QString&, const QString&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tallowin::KeepLargeBuffersForReuse();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_bench FOLDER\n");
        return 2;
    }
    QuietDialogs dialogs;
    MemorySettings settings;
    tallowin::MessageBoxErrorReporter errors(dialogs);
    GapMeasuringYield events;
    tallowin::QtClipboard clipboard;
    tallowin::DesktopShell shell;
    tallowin::SystemRandom random;
    tallowin::Platform platform{dialogs, settings, errors, events, clipboard, shell, random, {}};
    tallowin::Form1 form(platform);
    form.Form_Load();
    form.show();
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        form.inputFileList().appendRow(folder.filePath(name));
    }
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    form.PushButton13_Click();
    QApplication::processEvents();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("seconds %.3f\nlongest_gap_ms %lld\nresults %lld\n", seconds,
                static_cast<long long>(events.longestGapMs),
                static_cast<long long>(form.resultTable().size()));
    return 0;
}
