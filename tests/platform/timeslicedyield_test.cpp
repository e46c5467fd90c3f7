#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <thread>

#include "platform/timeslicedyield.h"

namespace tallowin {
namespace {

// Counts the events the yield let through: each pass handles one queued call.
class QueuedCalls {
public:
    void post() {
        QTimer::singleShot(0, QCoreApplication::instance(), [this] { ++handled; });
    }
    int handled = 0;
};

// A command that yields once per file or per requested line number does seconds of work
// between two yields; each of them must let the window handle its events. Counting calls
// instead of time kept such a run's window frozen from its first file to its last.
TEST(TimeSlicedYield, ARareYieldAfterTheSliceHandlesEvents) {
    TimeSlicedYield events(15);
    events.yield();
    QueuedCalls calls;
    for (int file = 1; file <= 3; ++file) {
        calls.post();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));  // reading one file
        events.yield();
        EXPECT_EQ(calls.handled, file);
    }
}

TEST(TimeSlicedYield, YieldsWithinTheSliceLeaveEventsWaiting) {
    TimeSlicedYield events(60'000);
    events.yield();
    QueuedCalls calls;
    calls.post();
    for (int line = 0; line < 1000; ++line) {
        events.yield();
    }
    EXPECT_EQ(calls.handled, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.handled, 1);
}

TEST(TimeSlicedYield, AZeroSliceHandlesEventsAtEveryYield) {
    TimeSlicedYield events(0);
    QueuedCalls calls;
    for (int line = 1; line <= 5; ++line) {
        calls.post();
        events.yield();
        EXPECT_EQ(calls.handled, line);
    }
}

}  // namespace
}  // namespace tallowin
