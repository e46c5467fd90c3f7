/*
 * Supplies a Platform whose services show nothing, store nothing and reach nothing outside the
 * process, while keeping the texts of messages and reported problems for a check to read
 * afterwards. QuietPlatform owns one of each service and builds its platform member from them.
 * Members are built in declaration order, so platform is declared last and every service it is
 * given already exists.
 */
#pragma once

#include <QStringList>

#include "core/errortrap.h"
#include "core/rowlist.h"
#include "platform/longoperation.h"
#include "platform/platform.h"
#include "platform/timeslicedyield.h"

namespace tallowin::fuzz {

// Services that do nothing but keep what a command says.
class QuietDialogs final : public Dialogs {
public:
    MessageAnswer message(const QString& text, const QString&, MessageIcon,
                          MessageButtons buttons) override {
        // Every message text is kept, whatever its buttons, so a check can see what a command
        // tried to say.
        messages.append(text);
        // A yes/no question is always answered No; every other button set gets Ok.
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QStringList&) override { return {}; }
    QString saveFile(const QString&, const QStringList&) override { return {}; }
    QString browseFolder(const QString&, const QString&) override { return {}; }

    QStringList messages;
};

class NoSettings final : public SettingsStore {
public:
    QString read(const QString&, const QString& fallback) const override { return fallback; }
    void write(const QString&, const QString&) override {}
};

class KeptProblems final : public ErrorReporter {
public:
    void report(const QString& description, const QString&, int) override {
        problems.append(description);
    }
    QStringList problems;
};

class NoClipboard final : public Clipboard {
public:
    bool clear() override { return false; }
    bool setText(const QString&) override { return false; }
};

class NoShell final : public Shell {
public:
    bool open(const QUrl&) override { return false; }
};

class AlwaysHalf final : public RandomSource {
public:
    // A fixed 50 makes any choice taken from percent() come out the same on every run.
    int percent() override { return 50; }
};

struct QuietPlatform {
    QuietDialogs dialogs;
    NoSettings settings;
    KeptProblems errors;
    NoEventYield events;
    NoClipboard clipboard;
    NoShell shell;
    AlwaysHalf random;
    LongOperations operations;
    Platform platform{dialogs, settings, errors, events, clipboard, shell, random, operations, {}};
};

}  // namespace tallowin::fuzz
