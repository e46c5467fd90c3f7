#pragma once

#include <cstdio>

#include "cli/clioptions.h"

namespace tallowin {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitInputProblem = 1;
inline constexpr int kExitUsage = 2;

struct CliStreams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool errIsTerminal = false;
};

// Gathers the inputs, runs the command with the window's own logic and writes the outputs;
// answers the exit status. SIGINT, SIGTERM and SIGHUP stop the run (see stopsignals.h): the
// outputs not yet complete are left as they were, "stopped" is the last line on standard
// error, and the status is 128 + the signal's number. The caller ends the program right
// after (see main).
int RunCli(const CliOptions& options, const CliStreams& streams);

}  // namespace tallowin
