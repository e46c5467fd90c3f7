#include "platform/timeslicedyield.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <ctime>

namespace tallowin {

namespace {

// Milliseconds of a monotonic clock. The clock is read at every yield, however rarely the
// command yields; Linux's coarse clock costs a few nanoseconds (no system call), cheap
// enough for once a line, and its few milliseconds of resolution suit a 15 ms slice.
qint64 NowMs() {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
#else
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
#endif
}

}  // namespace

TimeSlicedYield::TimeSlicedYield(int sliceMs) : m_sliceMs(sliceMs), m_lastPassMs(NowMs()) {}

void TimeSlicedYield::yield() {
    const qint64 now = NowMs();
    if (m_sliceMs > 0 && now - m_lastPassMs < m_sliceMs) {
        return;
    }
    QCoreApplication::processEvents();
    m_lastPassMs = NowMs();
}

void TimeSlicedYield::waitBriefly() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    m_lastPassMs = NowMs();
}

}  // namespace tallowin
