/*
 * Turns stop signals into a halt of the long operations: the handler keeps the first signal's
 * number, halts every operation for good and ends reads waiting on input. On POSIX the signals are
 * blocked first and unblocked only once the handler is installed, so an early one waits instead of
 * ending the program.
 */
#include "cli/stopsignals.h"

#include <csignal>

#include "os/file.h"
#include "platform/stopsignalset.h"

namespace tallowin {

namespace {

volatile std::sig_atomic_t g_signal = 0;
LongOperations* g_operations = nullptr;

extern "C" void OnStopSignal(int number) {
    // Only the first signal's number is kept; a later one still halts.
    if (g_signal == 0) {
        g_signal = number;
    }
    // Not null here: the handler is installed only after g_operations is set.
    g_operations->haltForGood();
    // A read waiting for standard input ends too.
    InterruptWaitingReads();
}

}  // namespace

#ifdef _WIN32

void BlockStopSignals() {}

void InstallStopSignals(LongOperations& operations) {
    g_operations = &operations;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

#else

void BlockStopSignals() {
    const sigset_t stops = StopSignalSet();
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

void InstallStopSignals(LongOperations& operations) {
    g_operations = &operations;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    action.sa_mask = StopSignalSet();
    // No SA_RESTART: a blocking write returns EINTR, and its caller sees the halt.
    action.sa_flags = 0;
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(number, &action, nullptr);
    }
    const sigset_t stops = StopSignalSet();
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

#endif

int StopSignal() {
    return g_signal;
}

}  // namespace tallowin
