#pragma once

#include <QHash>
#include <QPointer>
#include <QSettings>
#include <QWidget>
#include <memory>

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
    int chooseItem(const QString& prompt, const QString& caption, const QStringList& items,
                   int current) override;
    bool messageWithCheckBox(const QString& text, const QString& caption, MessageIcon icon,
                             const QString& checkBoxText) override;
    void messageWithDetails(const QString& text, const QString& caption, MessageIcon icon,
                            const QString& details) override;

private:
    QWidget* dialogParent() const;

    QPointer<QWidget> m_parent;
};

// The settings file of QSettings("Quenby") in the native format, every key in the group
// "Tallowin". The file is opened only when it is a regular file or not there yet: a FIFO, a
// device or a folder in its place would block the start or fail every write. Then the settings
// live in memory for this run, and problem() says why they cannot be kept.
class QtSettingsStore final : public SettingsStore {
public:
    QtSettingsStore();
    explicit QtSettingsStore(const QString& path);
    ~QtSettingsStore() override;
    QString read(const QString& key, const QString& fallback) const override;
    void write(const QString& key, const QString& value) override;
    const QString& problem() const { return m_problem; }

    // Where QSettings keeps the organization's settings on this platform.
    static QString userSettingsPath();

private:
    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QString> m_memory;
    QString m_problem;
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
