#pragma once

#include <QString>

namespace tallowin {

// The text of --help: every command and option, the outputs, the exit status and an
// example per command.
QString HelpText();

// The text of --version.
QString VersionText();

// The two lines on standard error for a usage error.
QString UsageErrorText(const QString& error);

}  // namespace tallowin
