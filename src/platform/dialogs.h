#pragma once

#include <QString>
#include <QStringList>

namespace tallowin {

// The filter that shows every file.
inline const QString kAllFilesFilter = QStringLiteral("All Files (*)");

enum class MessageIcon { None, Warning };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// What the user chose in a save dialog: the path as typed or picked, and the filter that was
// selected when the dialog closed (empty when the dialog cannot tell).
struct SaveChoice {
    QString path;
    QString filter;
};

// The path with the extension of `filter` ("Text Files (*.txt)" gives ".txt") added when the
// file name has no extension of its own. A filter that matches any name ("*" or "*.*") or
// several extensions adds nothing, and neither does an empty path.
QString PathWithFilterSuffix(const QString& path, const QString& filter);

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
    // The same dialog, telling also which filter was selected. Without a way to tell, the
    // path alone.
    virtual SaveChoice chooseSaveFile(const QString& title, const QStringList& filters) {
        return {saveFile(title, filters), QString()};
    }
    virtual QString browseFolder(const QString& title, const QString& startFolder) = 0;
    // A list to pick one of `items` from, `current` picked at first; the position picked, or
    // -1 on Cancel. Without a list of its own, nothing can be picked: as Cancel.
    virtual int chooseItem(const QString& prompt, const QString& caption, const QStringList& items,
                           int current) {
        (void)prompt;
        (void)caption;
        (void)items;
        (void)current;
        return -1;
    }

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
