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
};

}  // namespace tallowin
