#include "platform/timeslicedyield.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace tallowin {

namespace {
// Reading the clock costs more than a line test; look at it every few calls only.
constexpr int kCallsPerClockRead = 64;
}  // namespace

TimeSlicedYield::TimeSlicedYield(int sliceMs) : m_sliceMs(sliceMs) {
    m_sinceLast.start();
}

void TimeSlicedYield::yield() {
    if (m_sliceMs > 0) {
        if (--m_countdown > 0) {
            return;
        }
        m_countdown = kCallsPerClockRead;
        if (m_sinceLast.elapsed() < m_sliceMs) {
            return;
        }
    }
    QCoreApplication::processEvents();
    m_sinceLast.restart();
}

void TimeSlicedYield::waitBriefly() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    m_sinceLast.restart();
}

}  // namespace tallowin
