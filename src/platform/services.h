#pragma once

#include <QString>
#include <QUrl>

namespace tallowin {

// The per-user store of text values, application "Quenby", section "Tallowin".
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString read(const QString& key, const QString& fallback = {}) const = 0;
    // Written at once: a value survives the program ending right after.
    virtual void write(const QString& key, const QString& value) = 0;
};

// Gives the window system a chance to repaint and handle input during long commands.
class EventYield {
public:
    virtual ~EventYield() = default;
    virtual void yield() = 0;
    // Called again and again while a command waits for work done on another thread; the
    // window keeps handling its events meanwhile.
    virtual void waitBriefly() {}
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Each answers whether the attempt succeeded.
    virtual bool clear() = 0;
    virtual bool setText(const QString& text) = 0;
};

// Opens a folder or a web address with the desktop's default program.
class Shell {
public:
    virtual ~Shell() = default;
    virtual bool open(const QUrl& target) = 0;
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A whole number from 1 to 100.
    virtual int percent() = 0;
};

}  // namespace tallowin
