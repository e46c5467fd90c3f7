#pragma once

namespace tallowin {

// The whole of tallowin-cli: parses the arguments, prints help, the version or a usage error,
// or runs the command, and ends the process with its status (it never returns from a run).
int CliMain(int argc, char* argv[]);

}  // namespace tallowin
