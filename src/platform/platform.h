#pragma once

#include <QString>

#include "core/errortrap.h"
#include "platform/dialogs.h"
#include "platform/longoperation.h"
#include "platform/services.h"

namespace tallowin {

// Everything a command needs of the outside world, handed to it as one argument so the
// same logic runs in the window, in the command-line front-end and in tests.
struct Platform {
    Dialogs& dialogs;
    SettingsStore& settings;
    ErrorReporter& errors;
    EventYield& events;
    Clipboard& clipboard;
    Shell& shell;
    RandomSource& random;
    LongOperations& operations;
    QString programFolder;
    // Caption of every message and input box that has none of its own.
    QString shortTitle = QStringLiteral("Tallowin");
};

// A plain message: OK button, no icon, caption ShortTitle.
void ShowMessage(Platform& platform, const QString& text);
// A Yes/No question with caption ShortTitle; true on Yes.
bool AskYesNo(Platform& platform, const QString& text);
// An input box with caption ShortTitle; the empty text on Cancel.
QString AskText(Platform& platform, const QString& prompt, const QString& preset = {});

}  // namespace tallowin
