#include "extract/readahead.h"

#include <chrono>

namespace tallowin {

ReadAhead::~ReadAhead() {
    drop();
}

void ReadAhead::drop() {
    if (m_pending.valid()) {
        try {
            m_pending.get();
        } catch (...) {
            // A read nobody asked for any more: its failure is nobody's concern.
        }
    }
    m_path.clear();
}

void ReadAhead::start(const QString& path) {
    drop();
    m_path = path;
    m_pending = std::async(std::launch::async, [path] { return ReadTextFileLines(path); });
}

TextLines ReadAhead::take(const QString& path, EventYield& events) {
    if (!m_pending.valid() || m_path != path) {
        start(path);
    }
    while (m_pending.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        events.waitBriefly();
    }
    m_path.clear();
    return m_pending.get();
}

}  // namespace tallowin
