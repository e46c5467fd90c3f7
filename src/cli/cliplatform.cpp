/*
 * Supplies the platform services for the command line: dialogs that never ask and give empty
 * answers, problem lines on standard error, settings kept in memory, and a CliPlatform that
 * gathers them all for a command.
 */
#include "cli/cliplatform.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace tallowin {

// The text goes to onMessage when it is set; YesNo is answered No, and every other button set Ok.
MessageAnswer CliDialogs::message(const QString& text, const QString&, MessageIcon,
                                  MessageButtons buttons) {
    if (onMessage) {
        onMessage(text);
    }
    // A question is never asked on the command line; No leaves everything as it was.
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

QString CliDialogs::input(const QString&, const QString&, const QString&) {
    return {};
}

QStringList CliDialogs::openFiles(const QString&, const QStringList&) {
    return {};
}

QString CliDialogs::saveFile(const QString&, const QStringList&) {
    return {};
}

QString CliDialogs::browseFolder(const QString&, const QString&) {
    return {};
}

// The line reads as command, ": ", context and description; location and line are not used.
void CliErrorReporter::report(const QString& description, const QString&, int) {
    m_diagnostics.problem(m_commandName + u": "_s + m_context + description);
    if (onReport) {
        onReport();
    }
}

QString MemorySettingsStore::read(const QString& key, const QString& fallback) const {
    return m_values.value(key, fallback);
}

void MemorySettingsStore::write(const QString& key, const QString& value) {
    m_values.insert(key, value);
}

// m_platform is declared last, so every member it refers to is built before it is.
CliPlatform::CliPlatform(DiagnosticOutput& diagnostics, const QString& commandName)
    : m_errors(diagnostics, commandName),
      m_platform{m_dialogs, m_settings,   m_errors,
                 m_events,  m_clipboard,  m_shell,
                 m_random,  m_operations, QCoreApplication::applicationDirPath()} {}

}  // namespace tallowin
