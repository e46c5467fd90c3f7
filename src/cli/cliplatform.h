#pragma once

#include <QHash>
#include <QString>
#include <functional>

#include "cli/diagnosticoutput.h"
#include "core/errortrap.h"
#include "platform/platform.h"
#include "platform/timeslicedyield.h"

namespace tallowin {

// What the window would show in a message box is handed to the run, which knows whether it
// is a refusal of the command or a problem with an input; nothing ever waits for an answer.
class CliDialogs final : public Dialogs {
public:
    std::function<void(const QString& text)> onMessage;

    MessageAnswer message(const QString& text, const QString& caption, MessageIcon icon,
                          MessageButtons buttons) override;
    QString input(const QString& prompt, const QString& caption, const QString& preset) override;
    QStringList openFiles(const QString& title, const QStringList& filters) override;
    QString saveFile(const QString& title, const QStringList& filters) override;
    QString browseFolder(const QString& title, const QString& startFolder) override;
};

// One plain line on standard error per problem, naming the command, kept for the problems
// file; `onReport` lets the run choose its exit status.
class CliErrorReporter final : public ErrorReporter {
public:
    CliErrorReporter(DiagnosticOutput& diagnostics, QString commandName)
        : m_diagnostics(diagnostics), m_commandName(std::move(commandName)) {}

    void report(const QString& description, const QString& location, int line) override;
    // Called after every report.
    std::function<void()> onReport;
    // Written between the command and the description, e.g. "--folder: ".
    void setContext(const QString& context) { m_context = context; }

private:
    DiagnosticOutput& m_diagnostics;
    QString m_commandName;
    QString m_context;
};

// Settings live only as long as the run: the command line never changes the stored
// settings of the window.
class MemorySettingsStore final : public SettingsStore {
public:
    QString read(const QString& key, const QString& fallback) const override;
    void write(const QString& key, const QString& value) override;

private:
    QHash<QString, QString> m_values;
};

// No command of the command line copies: results are printed instead.
class NoClipboard final : public Clipboard {
public:
    bool clear() override { return false; }
    bool setText(const QString&) override { return false; }
};

// The command line has no events to run. While a run waits for its input (a slow pipe),
// `onWait` passes on what was found so far.
class CliEventYield final : public EventYield {
public:
    void yield() override {}
    void waitBriefly() override {
        if (onWait) {
            onWait();
        }
    }
    std::function<void()> onWait;
};

class InertShell final : public Shell {
public:
    bool open(const QUrl&) override { return false; }
};

class FixedPercent final : public RandomSource {
public:
    int percent() override { return 100; }
};

// The services a command sees when it runs from the command line.
class CliPlatform final {
public:
    CliPlatform(DiagnosticOutput& diagnostics, const QString& commandName);
    CliPlatform(const CliPlatform&) = delete;
    CliPlatform& operator=(const CliPlatform&) = delete;

    Platform& platform() { return m_platform; }
    CliDialogs& dialogs() { return m_dialogs; }
    CliErrorReporter& errors() { return m_errors; }
    LongOperations& operations() { return m_operations; }
    CliEventYield& events() { return m_events; }

private:
    CliDialogs m_dialogs;
    MemorySettingsStore m_settings;
    CliErrorReporter m_errors;
    CliEventYield m_events;
    NoClipboard m_clipboard;
    InertShell m_shell;
    FixedPercent m_random;
    LongOperations m_operations;
    Platform m_platform;
};

}  // namespace tallowin
