// A line command in the real main window (offscreen) over the files of a folder, or one file:
//   window_bench [--stop-after MS] FOLDER                    "Extract All Lines"
//   window_bench [--stop-after MS] --containing TEXT PATH    "Extract All Lines Containing..."
//   window_bench --clear-after [--copy] FOLDER|PATH           then ("Copy", then) "Clear List"
//   window_bench --fields ...                                 with "CSV fields" checked
// Prints the run's time in seconds, the longest time the window waited for its events, the
// number of result rows and the process's memory (kB): resident before the run, its peak
// during the run and resident after it. With --stop-after, Stop is clicked MS milliseconds
// into the run (the click is queued from another thread at that moment, as the window system
// queues a real one), and the time from the click to the run's end is printed too. With
// --clear-after, the results are cleared (after a copy to the clipboard with --copy, which
// then holds the copied text), and the resident memory after each step is printed: what
// Clear List gives back to the system.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/mainwindow.h"
#include "core/memorytuning.h"
#include "platform/problemreports.h"
#include "platform/timeslicedyield.h"
#include "platform_qt/qtplatform.h"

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
        // One line each, so that compare.sh can tell what the window reported.
        std::fprintf(stderr, "message: %s\n", qPrintable(QString(text).replace(u'\n', u' ')));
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

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long long StatusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Starts the peak (VmHWM) afresh from the present resident size; false where the kernel
// does not allow it, and the peak then covers the whole process.
bool ResetPeak() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tallowin::KeepLargeBuffersForReuse();
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    int stopAfterMs = -1;
    if (args.size() >= 3 && args[1] == QStringLiteral("--stop-after")) {
        stopAfterMs = args[2].toInt();
        args.remove(1, 2);
    }
    bool fields = false;
    if (args.size() >= 2 && args[1] == QStringLiteral("--fields")) {
        fields = true;
        args.remove(1);
    }
    bool clearAfter = false;
    bool copyFirst = false;
    if (args.size() >= 2 && args[1] == QStringLiteral("--clear-after")) {
        clearAfter = true;
        args.remove(1);
        if (args.size() >= 2 && args[1] == QStringLiteral("--copy")) {
            copyFirst = true;
            args.remove(1);
        }
    }
    const bool containing = args.size() == 4 && args[1] == QStringLiteral("--containing");
    if (args.size() != 2 && !containing) {
        std::fprintf(stderr,
                     "usage: window_bench [--stop-after MS] FOLDER | window_bench [--stop-after "
                     "MS] --containing TEXT PATH\n");
        return 2;
    }
    QuietDialogs dialogs;
    MemorySettings settings;
    GapMeasuringYield events;
    tallowin::QtClipboard clipboard;
    tallowin::DesktopShell shell;
    tallowin::SystemRandom random;
    tallowin::LongOperations operations;
    tallowin::ProblemReports errors(dialogs, operations);
    tallowin::Platform platform{dialogs, settings, errors,     events, clipboard,
                                shell,   random,   operations, {}};
    tallowin::MainWindow form(platform);
    form.load();
    form.show();
    const QString path = args.last();
    if (QFileInfo(path).isDir()) {
        const QDir folder(path);
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            form.inputFileList().appendRow(folder.filePath(name));
        }
    } else {
        form.inputFileList().appendRow(path);
    }
    if (containing) {
        form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(args[2]);
    }
    if (fields) {
        auto* box = form.findChild<QCheckBox*>(QStringLiteral("CsvFields"));
        if (box == nullptr) {
            std::fprintf(stderr, "window_bench: the window has no CsvFields check box\n");
            return 2;
        }
        box->setChecked(true);
    }
    QApplication::processEvents();
    const long long rssBefore = StatusKb("VmRSS");
    const bool peakFromHere = ResetPeak();
    QElapsedTimer timer;
    timer.start();
    std::atomic<qint64> clickedAtNs{-1};
    std::thread clicker;
    if (stopAfterMs >= 0) {
        clicker = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
            clickedAtNs = timer.nsecsElapsed();
            QMetaObject::invokeMethod(
                &form, [&form] { form.stopRunning(); }, Qt::QueuedConnection);
        });
    }
    if (containing) {
        form.extractContaining();
    } else {
        form.extractAllLines();
    }
    const qint64 endedAtNs = timer.nsecsElapsed();
    if (clicker.joinable()) {
        clicker.join();
    }
    QApplication::processEvents();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (stopAfterMs >= 0) {
        // A run that ended before the click was never stopped: no figure then.
        const bool stopped = form.progressText().startsWith(QStringLiteral("Stopped:"));
        std::printf("stop_latency_ms %.1f\nstopped %d\n",
                    stopped ? double(endedAtNs - clickedAtNs) / 1e6 : -1.0, stopped ? 1 : 0);
    }
    std::printf(
        "seconds %.3f\nlongest_gap_ms %lld\nresults %lld\nrss_before_kb %lld\n"
        "peak_kb %lld\nrss_after_kb %lld\npeak_from_start %d\n",
        seconds, static_cast<long long>(events.longestGapMs),
        static_cast<long long>(form.resultTable().size()), rssBefore, StatusKb("VmHWM"),
        StatusKb("VmRSS"), peakFromHere ? 0 : 1);
    if (clearAfter) {
        if (copyFirst) {
            form.copyResultsToClipboard();
            QApplication::processEvents();
            std::printf("rss_after_copy_kb %lld\n", StatusKb("VmRSS"));
        }
        form.clearResults();
        QApplication::processEvents();
        const long long rssCleared = StatusKb("VmRSS");
        std::printf("rss_after_clear_kb %lld\nclear_over_before %.3f\n", rssCleared,
                    double(rssCleared) / double(rssBefore));
    }
    return 0;
}
