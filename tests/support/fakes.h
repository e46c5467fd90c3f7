#pragma once

#include <QMap>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <vector>

#include "core/errortrap.h"
#include "platform/platform.h"
#include "support/qtprinters.h"

namespace tallowin::testing {

// What a dialog fake was asked to show.
struct ShownDialog {
    enum class Kind { Message, Input, OpenFiles, SaveFile, BrowseFolder, ChooseItem };
    Kind kind;
    QString text;  // message text, input prompt or dialog title
    QString caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    QStringList filters;
    QString preset;          // input preset or folder browser start
    QString checkBox = {};   // the check box under a message's text, if it has one
    QString details = {};    // the part a message shows on request, if it has one
    QStringList items = {};  // the list of a choice
    int current = -1;        // the item a choice starts at
};

// Answers every dialog from queues and records all that it was shown. A message with
// Yes/No buttons takes the next queued answer (No when none is queued); an input box the
// next queued text (empty, as Cancel, when none is queued).
class FakeDialogs final : public Dialogs {
public:
    MessageAnswer message(const QString& text, const QString& caption, MessageIcon icon,
                          MessageButtons buttons) override;
    QString input(const QString& prompt, const QString& caption, const QString& preset) override;
    QStringList openFiles(const QString& title, const QStringList& filters) override;
    QString saveFile(const QString& title, const QStringList& filters) override;
    SaveChoice chooseSaveFile(const QString& title, const QStringList& filters) override;
    QString browseFolder(const QString& title, const QString& startFolder) override;
    int chooseItem(const QString& prompt, const QString& caption, const QStringList& items,
                   int current) override;
    bool messageWithCheckBox(const QString& text, const QString& caption, MessageIcon icon,
                             const QString& checkBoxText) override;
    void messageWithDetails(const QString& text, const QString& caption, MessageIcon icon,
                            const QString& details) override;

    QQueue<MessageAnswer> answers;
    // Whether the check box of the next message with one is ticked (not when none is queued).
    QQueue<bool> checkBoxAnswers;
    QQueue<QString> inputs;
    QQueue<QStringList> openFileAnswers;
    QQueue<QString> saveFileAnswers;
    // The filter selected when the next save dialog closes, as an index into its filters; the
    // first one, where a save dialog starts, when none is queued.
    QQueue<int> saveFilterAnswers;
    QQueue<QString> folderAnswers;
    // The position picked in the next choice; the one it starts at when none is queued, and
    // Cancel for a queued -1.
    QQueue<int> choiceAnswers;
    std::vector<ShownDialog> shown;
    // Run when a message box is shown, e.g. to act in the middle of a command.
    std::function<void(const ShownDialog&)> onShow;

    QStringList messageTexts() const;

private:
    void record(ShownDialog dialog);
};

class MemorySettings final : public SettingsStore {
public:
    QString read(const QString& key, const QString& fallback) const override;
    void write(const QString& key, const QString& value) override;

    QMap<QString, QString> values;
    std::vector<std::pair<QString, QString>> writes;
};

struct ReportedError {
    QString description;
    QString location;
    int line = 0;
    QString text() const { return ErrorReportText(description, location, line); }
};

class RecordingErrorReporter final : public ErrorReporter {
public:
    void report(const QString& description, const QString& location, int line) override;
    std::vector<ReportedError> reports;
};

// Counts yields and can run an action at a chosen yield, to act in the middle of a run.
class CountingYield final : public EventYield {
public:
    void yield() override;
    // Called while a run waits for its reading thread.
    void waitBriefly() override {
        if (onWaitBriefly) {
            onWaitBriefly();
        }
    }
    int count = 0;
    std::function<void(int)> onYield;
    std::function<void()> onWaitBriefly;
};

class FakeClipboard final : public Clipboard {
public:
    bool clear() override;
    bool setText(const QString& text) override;
    QString text;
    int clearAttempts = 0;
    int setAttempts = 0;
    int failuresLeft = 0;  // attempts that fail before one succeeds
};

class FakeShell final : public Shell {
public:
    bool open(const QUrl& target) override;
    std::vector<QUrl> opened;
};

class FixedRandom final : public RandomSource {
public:
    int percent() override { return value; }
    int value = 50;
};

// All fakes together, and the Platform over them.
struct FakePlatform {
    FakePlatform();
    FakeDialogs dialogs;
    MemorySettings settings;
    RecordingErrorReporter errors;
    CountingYield events;
    FakeClipboard clipboard;
    FakeShell shell;
    FixedRandom random;
    LongOperations operations;
    Platform platform;
};

}  // namespace tallowin::testing
