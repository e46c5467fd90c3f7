#pragma once

#include <QPointer>
#include <QSettings>
#include <QWidget>

#include "core/errortrap.h"
#include "platform/dialogs.h"
#include "platform/services.h"

namespace tallowin {

// Message boxes and dialogs of Qt. Texts whose lines are separated by CR are shown with
// real line breaks.
class QtDialogs final : public Dialogs {
public:
    void setParentWindow(QWidget* window) { m_parent = window; }

    MessageAnswer message(const QString& text, const QString& caption, MessageIcon icon,
                          MessageButtons buttons) override;
    QString input(const QString& prompt, const QString& caption, const QString& preset) override;
    QStringList openFiles(const QString& title, const QStringList& filters) override;
    QString saveFile(const QString& title, const QStringList& filters) override;
    SaveChoice chooseSaveFile(const QString& title, const QStringList& filters) override;
    QString browseFolder(const QString& title, const QString& startFolder) override;
    bool messageWithCheckBox(const QString& text, const QString& caption, MessageIcon icon,
                             const QString& checkBoxText) override;
    void messageWithDetails(const QString& text, const QString& caption, MessageIcon icon,
                            const QString& details) override;

private:
    QWidget* dialogParent() const;

    QPointer<QWidget> m_parent;
};

// QSettings("Quenby") in the native format, every key in the group "Tallowin".
class QtSettingsStore final : public SettingsStore {
public:
    QtSettingsStore();
    QString read(const QString& key, const QString& fallback) const override;
    void write(const QString& key, const QString& value) override;

private:
    mutable QSettings m_settings;
};

class QtClipboard final : public Clipboard {
public:
    bool clear() override;
    bool setText(const QString& text) override;
};

class DesktopShell final : public Shell {
public:
    bool open(const QUrl& target) override;
};

class SystemRandom final : public RandomSource {
public:
    int percent() override;
};

// Turns the CR and CR LF line separators of the program's texts into line breaks Qt shows.
QString DisplayText(const QString& text);

}  // namespace tallowin
