#pragma once

#include <QString>
#include <future>

#include "core/textfilereader.h"
#include "platform/services.h"

namespace tallowin {

// Reads and decodes the next file on another thread while the current one is matched, so
// both cores work. Results are used in input order; a path that changed in the meantime
// (the list was edited while the run yielded) is simply read again.
class ReadAhead {
public:
    ReadAhead() = default;
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Starts reading `path` in the background, dropping any earlier read not taken.
    void start(const QString& path);
    // The lines of `path`: the background read when it was for this path, else a new one.
    // While the read runs, `events` keeps the window live. Failures of the read are thrown
    // here, as by ReadTextFileLines.
    TextLines take(const QString& path, EventYield& events);

private:
    void drop();

    QString m_path;
    std::future<TextLines> m_pending;
};

}  // namespace tallowin
