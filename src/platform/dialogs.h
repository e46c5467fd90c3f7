#pragma once

#include <QString>
#include <QStringList>

namespace tallowin {

enum class MessageIcon { None, Warning };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// Message boxes, input boxes and the file dialogs. Cancel gives the empty text or list.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MessageAnswer message(const QString& text, const QString& caption, MessageIcon icon,
                                  MessageButtons buttons) = 0;
    virtual QString input(const QString& prompt, const QString& caption, const QString& preset) = 0;
    // Filters are in Qt's form, e.g. "CSV Files (*.csv)"; full paths come back.
    virtual QStringList openFiles(const QString& title, const QStringList& filters) = 0;
    virtual QString saveFile(const QString& title, const QStringList& filters) = 0;
    virtual QString browseFolder(const QString& title, const QString& startFolder) = 0;

    // A message with an OK button and a check box under its text; answers whether the box was
    // ticked. Without a check box of its own, a plain message whose box is never ticked.
    virtual bool messageWithCheckBox(const QString& text, const QString& caption, MessageIcon icon,
                                     const QString& checkBoxText) {
        (void)checkBoxText;
        message(text, caption, icon, MessageButtons::Ok);
        return false;
    }
    // A message with an OK button and a part that shows `details` on request, for the user to
    // select and copy. Without one of its own, a plain message with the details below.
    virtual void messageWithDetails(const QString& text, const QString& caption, MessageIcon icon,
                                    const QString& details) {
        message(text + QStringLiteral("\r\r") + details, caption, icon, MessageButtons::Ok);
    }
};

}  // namespace tallowin
