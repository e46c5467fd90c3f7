/*
 * Shortcuts for the common dialogs, each captioned with the platform's short title. AskYesNo
 * counts any answer but Yes as no.
 */
#include "platform/platform.h"

namespace tallowin {

void ShowMessage(Platform& platform, const QString& text) {
    platform.dialogs.message(text, platform.shortTitle, MessageIcon::None, MessageButtons::Ok);
}

bool AskYesNo(Platform& platform, const QString& text) {
    return platform.dialogs.message(text, platform.shortTitle, MessageIcon::None,
                                    MessageButtons::YesNo) == MessageAnswer::Yes;
}

QString AskText(Platform& platform, const QString& prompt, const QString& preset) {
    return platform.dialogs.input(prompt, platform.shortTitle, preset);
}

}  // namespace tallowin
