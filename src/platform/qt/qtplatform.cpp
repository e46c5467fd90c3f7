/*
 * Implements the platform's dialogs, settings store, clipboard, shell and random source on Qt
 * widgets and services. Every message box shows its text through DisplayText as plain text and is
 * parented by dialogParent, so it sits over the window in use; the file dialogs share that parent
 * and join their filters with Qt's ";;" separator. chooseSaveFile returns the path and the chosen
 * filter, and saveFile keeps only the path.
 */
#include "platform/qt/qtplatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace tallowin {

QString DisplayText(const QString& text) {
    QString shown = text;
    // CR LF is replaced before a lone CR, so "a\r\nb" becomes "a\nb" rather than "a\n\nb".
    shown.replace(u"\r\n"_s, u"\n"_s);
    shown.replace(u'\r', u'\n');
    return shown;
}

// Over the window the user works in (a tool window's messages over the tool window), else over
// the main window.
QWidget* QtDialogs::dialogParent() const {
    QWidget* active = QApplication::activeWindow();
    // activeWindow is null when no window of the program has focus; m_parent is a QPointer, so a
    // destroyed main window gives a null parent and an unparented dialog.
    return active != nullptr && active->isVisible() ? active : m_parent.data();
}

MessageAnswer QtDialogs::message(const QString& text, const QString& caption, MessageIcon icon,
                                 MessageButtons buttons) {
    QMessageBox box(
        icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, caption,
        DisplayText(text),
        buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
        dialogParent());
    // Plain text keeps a "<" in a file name or error message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    const int answer = box.exec();
    // With only an OK button, any way of closing counts as Ok; with Yes/No, anything but Yes, such
    // as closing the box, counts as No.
    if (buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

QString QtDialogs::input(const QString& prompt, const QString& caption, const QString& preset) {
    bool accepted = false;
    const QString answer = QInputDialog::getText(dialogParent(), caption, DisplayText(prompt),
                                                 QLineEdit::Normal, preset, &accepted);
    // Cancel gives an empty text, and so does accepting an empty field.
    return accepted ? answer : QString();
}

QStringList QtDialogs::openFiles(const QString& title, const QStringList& filters) {
    return QFileDialog::getOpenFileNames(dialogParent(), title, QString(), filters.join(u";;"_s));
}

QString QtDialogs::saveFile(const QString& title, const QStringList& filters) {
    return chooseSaveFile(title, filters).path;
}

SaveChoice QtDialogs::chooseSaveFile(const QString& title, const QStringList& filters) {
    // The command asks about an existing file itself and adds the selected filter's extension
    // itself, so that the question names the file that will be written.
    QFileDialog dialog(dialogParent(), title, QString(), filters.join(u";;"_s));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(QString());
    // Cancel or an empty selection gives an empty choice, so saveFile then returns an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return {dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}

QString QtDialogs::browseFolder(const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(dialogParent(), title, startFolder,
                                             QFileDialog::ShowDirsOnly);
}

// Organization "Quenby" with no application name, in the native format.
QtSettingsStore::QtSettingsStore() : m_settings(u"Quenby"_s) {}

QString QtSettingsStore::read(const QString& key, const QString& fallback) const {
    return m_settings.value(u"Tallowin/"_s + key, fallback).toString();
}

void QtSettingsStore::write(const QString& key, const QString& value) {
    m_settings.setValue(u"Tallowin/"_s + key, value);
    m_settings.sync();
}

bool QtClipboard::clear() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    clipboard->clear();
    return true;
}

bool QtClipboard::setText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    clipboard->setText(text);
    // The text is read back so that a clipboard that did not take it reports failure.
    return clipboard->text() == text;
}

bool DesktopShell::open(const QUrl& target) {
    return QDesktopServices::openUrl(target);
}

int SystemRandom::percent() {
    // The upper bound is exclusive, so this gives 1 to 100.
    return int(QRandomGenerator::global()->bounded(1, 101));
}

bool QtDialogs::messageWithCheckBox(const QString& text, const QString& caption, MessageIcon icon,
                                    const QString& checkBoxText) {
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    caption, DisplayText(text), QMessageBox::Ok, dialogParent());
    box.setTextFormat(Qt::PlainText);
    auto* check = new QCheckBox(checkBoxText);
    // The box owns the check box from here, so it is read while the box still exists.
    box.setCheckBox(check);
    box.exec();
    // The tick is returned however the box was closed.
    return check->isChecked();
}

void QtDialogs::messageWithDetails(const QString& text, const QString& caption, MessageIcon icon,
                                   const QString& details) {
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    caption, DisplayText(text), QMessageBox::Ok, dialogParent());
    box.setTextFormat(Qt::PlainText);
    // The details stay behind the box's details button, so a long list does not stretch the box.
    box.setDetailedText(details);
    box.exec();
}

}  // namespace tallowin
