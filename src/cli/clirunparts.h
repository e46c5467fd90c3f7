#pragma once

#include <QString>

#include "cli/clioptions.h"
#include "cli/cliplatform.h"
#include "cli/diagnosticoutput.h"

namespace tallowin {

// What the steps of one tallowin-cli run share: its options, its messages and services, and
// whether a problem was met.
struct CliRunParts {
    const CliOptions& options;
    DiagnosticOutput& diagnostics;
    CliPlatform& services;
    bool problem = false;

    // An input that could not be read, or an output that could not be written.
    void inputProblem(const QString& text) {
        diagnostics.problem(options.commandName + QStringLiteral(": ") + text);
        problem = true;
    }
    // A usage error, told before anything is read or written.
    void refuse(const QString& text) {
        diagnostics.message(options.commandName + QStringLiteral(": ") + text);
    }
    // A stop signal came: whatever has not begun is skipped, and what runs ends at its next
    // check.
    bool halted() { return services.operations().halted(); }
};

}  // namespace tallowin
