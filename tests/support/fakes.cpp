#include "support/fakes.h"

#include <QCoreApplication>

namespace tallowin::testing {

// Every dialog method goes through here. onShow runs after the record is stored, so `shown`
// already holds that record when onShow sees it.
void FakeDialogs::record(ShownDialog dialog) {
    shown.push_back(dialog);
    if (onShow) {
        onShow(shown.back());
    }
}

MessageAnswer FakeDialogs::message(const QString& text, const QString& caption, MessageIcon icon,
                                   MessageButtons buttons) {
    record({ShownDialog::Kind::Message, text, caption, icon, buttons, {}, {}});
    // A message with only an OK button answers Ok without taking from `answers`, so queued answers
    // are kept for messages that ask a question. When no answer is queued, a question gets No.
    if (buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    return answers.isEmpty() ? MessageAnswer::No : answers.dequeue();
}

bool FakeDialogs::messageWithCheckBox(const QString& text, const QString& caption, MessageIcon icon,
                                      const QString& checkBoxText) {
    ShownDialog dialog{ShownDialog::Kind::Message, text, caption, icon, MessageButtons::Ok, {}, {}};
    dialog.checkBox = checkBoxText;
    record(dialog);
    // The box counts as ticked only when a true answer is queued; with none queued it is left
    // unticked.
    return !checkBoxAnswers.isEmpty() && checkBoxAnswers.dequeue();
}

void FakeDialogs::messageWithDetails(const QString& text, const QString& caption, MessageIcon icon,
                                     const QString& details) {
    ShownDialog dialog{ShownDialog::Kind::Message, text, caption, icon, MessageButtons::Ok, {}, {}};
    dialog.details = details;
    record(dialog);
}

QString FakeDialogs::input(const QString& prompt, const QString& caption, const QString& preset) {
    record({ShownDialog::Kind::Input,
            prompt,
            caption,
            MessageIcon::None,
            MessageButtons::Ok,
            {},
            preset});
    // An empty queue gives a null QString. The preset is recorded in the last field of the dialog
    // record.
    return inputs.isEmpty() ? QString() : inputs.dequeue();
}

QStringList FakeDialogs::openFiles(const QString& title, const QStringList& filters) {
    record({ShownDialog::Kind::OpenFiles,
            title,
            {},
            MessageIcon::None,
            MessageButtons::Ok,
            filters,
            {}});
    return openFileAnswers.isEmpty() ? QStringList() : openFileAnswers.dequeue();
}

QString FakeDialogs::saveFile(const QString& title, const QStringList& filters) {
    record({ShownDialog::Kind::SaveFile,
            title,
            {},
            MessageIcon::None,
            MessageButtons::Ok,
            filters,
            {}});
    return saveFileAnswers.isEmpty() ? QString() : saveFileAnswers.dequeue();
}

SaveChoice FakeDialogs::chooseSaveFile(const QString& title, const QStringList& filters) {
    const QString path = saveFile(title, filters);
    // The filter is chosen by index, 0 when none is queued. For example, filters {"Text", "All"}
    // with a queued 1 give "All". An index outside `filters` gives an empty string, since
    // QStringList::value does so.
    const int filter = saveFilterAnswers.isEmpty() ? 0 : saveFilterAnswers.dequeue();
    return {path, filters.value(filter)};
}

int FakeDialogs::chooseItem(const QString& prompt, const QString& caption, const QStringList& items,
                            int current) {
    ShownDialog dialog{ShownDialog::Kind::ChooseItem,
                       prompt,
                       caption,
                       MessageIcon::None,
                       MessageButtons::Ok,
                       {},
                       {}};
    dialog.items = items;
    dialog.current = current;
    record(dialog);
    // With no queued choice, the current item is kept.
    return choiceAnswers.isEmpty() ? current : choiceAnswers.dequeue();
}

QString FakeDialogs::browseFolder(const QString& title, const QString& startFolder) {
    record({ShownDialog::Kind::BrowseFolder,
            title,
            {},
            MessageIcon::None,
            MessageButtons::Ok,
            {},
            startFolder});
    return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
}

// Collects only message dialogs, in the order they were shown; input, file and folder dialogs are
// left out.
QStringList FakeDialogs::messageTexts() const {
    QStringList texts;
    for (const ShownDialog& dialog : shown) {
        if (dialog.kind == ShownDialog::Kind::Message) {
            texts.append(dialog.text);
        }
    }
    return texts;
}

QString MemorySettings::read(const QString& key, const QString& fallback) const {
    return values.value(key, fallback);
}

// Every write is logged, repeats included, while `values` holds only the last value for each key.
void MemorySettings::write(const QString& key, const QString& value) {
    values.insert(key, value);
    writes.emplace_back(key, value);
}

void RecordingErrorReporter::report(const QString& description, const QString& location, int line) {
    reports.push_back({description, location, line});
}

// The count goes up before onYield runs, so the callback sees 1 at the first yield. Pending events
// are processed after the callback.
void CountingYield::yield() {
    ++count;
    if (onYield) {
        onYield(count);
    }
    QCoreApplication::processEvents();
}

bool FakeClipboard::clear() {
    ++clearAttempts;
    // failuresLeft is shared with setText. With 2 left, one clear and one setText fail, and the
    // next call of either succeeds; failed attempts are still counted.
    if (failuresLeft > 0) {
        --failuresLeft;
        return false;
    }
    text.clear();
    return true;
}

bool FakeClipboard::setText(const QString& value) {
    ++setAttempts;
    if (failuresLeft > 0) {
        --failuresLeft;
        return false;
    }
    text = value;
    return true;
}

// Records the target and always reports success.
bool FakeShell::open(const QUrl& target) {
    opened.push_back(target);
    return true;
}

FakePlatform::FakePlatform()
    : platform{dialogs, settings,   errors,
               events,  clipboard,  shell,
               random,  operations, QCoreApplication::applicationDirPath()} {}

}  // namespace tallowin::testing
