#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "core/listviewmodel.h"
#include "core/textfilereader.h"
#include "platform/services.h"

namespace tallowin {

// Reads and decodes the next files on other threads while the current one is matched, so
// both cores work. Results are used in input order; a path that changed in the meantime
// (the list was edited while the run yielded) is simply read again.
class ReadAhead {
public:
    // How many files are read ahead of the one being matched.
    static constexpr size_t kDepth = 2;

    ReadAhead();
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Makes sure `path` is being read, after the reads already under way.
    void start(const QString& path);
    // The lines of `path`: the background read when the oldest one is for this path, else
    // a new one (dropping reads that no longer fit). While the read runs, `events` keeps
    // the window live. Failures of the read are thrown here, as by ReadTextFileLines.
    TextLines take(const QString& path, EventYield& events);
    // Paths being read ahead, oldest first.
    bool isReading(const QString& path) const;

    // Starts reading the files that follow row `current` of `files`, up to the depth and
    // never beyond row `fileCount` - 1 (the run's count) or the list's end.
    void startAfter(const ListViewModel& files, qsizetype current, qsizetype fileCount);

private:
    struct Pending {
        QString path;
        std::future<TextLines> lines;
    };
    void dropAll();
    void work();

    std::deque<Pending> m_pending;
    // The reading threads live as long as the run: starting a thread per file cost about
    // 56 microseconds each, a third of a run over 2000 small files.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<TextLines()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

}  // namespace tallowin
