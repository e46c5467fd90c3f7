#pragma once

#include "platform/longoperation.h"

namespace tallowin {

// Holds SIGINT, SIGTERM and SIGHUP back on this thread and on every thread it creates from now
// on, until InstallStopSignals; one that comes meanwhile waits for the handlers.
void BlockStopSignals();

// SIGINT, SIGTERM and SIGHUP (SIGINT and SIGTERM on Windows) halt every long operation for
// good instead of ending the program, so a run ends at its next check and can leave its
// outputs as they were. The handlers do not restart interrupted system calls: a write blocked
// on a pipe returns at once. Call once, on the thread the signals should land on.
void InstallStopSignals(LongOperations& operations);

// The first stop signal that came, or 0 when none did.
int StopSignal();

}  // namespace tallowin
