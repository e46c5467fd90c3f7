#pragma once

#ifndef _WIN32
#include <csignal>
#endif

namespace tallowin {

#ifndef _WIN32

// The signals that ask a run to stop: SIGINT, SIGTERM and SIGHUP.
inline sigset_t StopSignalSet() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    return stops;
}

#endif

// While it lives, the stop signals are held back on this thread, so a thread created meanwhile
// never takes them: they land on the thread that runs the command, where they interrupt a
// blocking write and the run sees the halt at its next check.
class StopSignalsHeldBack final {
public:
    StopSignalsHeldBack() {
#ifndef _WIN32
        const sigset_t stops = StopSignalSet();
        pthread_sigmask(SIG_BLOCK, &stops, &m_previous);
#endif
    }
    ~StopSignalsHeldBack() {
#ifndef _WIN32
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
#endif
    }
    StopSignalsHeldBack(const StopSignalsHeldBack&) = delete;
    StopSignalsHeldBack& operator=(const StopSignalsHeldBack&) = delete;

private:
#ifndef _WIN32
    sigset_t m_previous;
#endif
};

}  // namespace tallowin
