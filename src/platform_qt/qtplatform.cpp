/*
 * Implements the platform's dialogs, settings store, clipboard, shell and random source with Qt.
 * Every message box goes through DisplayText, plain-text formatting, dialogParent and FitCaption,
 * which widens the box to its caption. Every file and folder dialog goes through SizeFileDialog,
 * which uses Qt's own dialog at a fixed size with measured columns. Settings live in an INI file
 * under the generic config folder, with keys in the group Tallowin; when that path exists but is
 * not a regular file, the store keeps values in memory only and records why in m_problem.
 */
#include "platform_qt/qtplatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTreeView>

#include "os/filesystem.h"

using namespace Qt::StringLiterals;

namespace tallowin {

QString DisplayText(const QString& text) {
    QString shown = text;
    // CR LF is replaced first, so "a\r\nb" becomes "a\nb" and not two breaks.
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

namespace {

// Room for the Name, Size, Type and Date Modified columns of a file dialog.
constexpr QSize kFileDialogSize(900, 560);

// A message box as wide as its caption needs: the window system cuts a caption wider than
// the box.
void FitCaption(QMessageBox& box, const QString& caption) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // The spacer needs the box's grid layout; with any other layout the box keeps its own width.
    if (grid == nullptr) {
        return;
    }
    // The caption is measured in the box's font, with a fixed 120 added.
    const int width = box.fontMetrics().horizontalAdvance(caption) + 120;
    // A zero-height spacer in a new last row spanning every column sets a minimum width for the
    // whole grid without moving the widgets already in it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// A file dialog of Qt's own (the same on every desktop) at a readable size.
void SizeFileDialog(QFileDialog& dialog) {
    // The "treeView" child sized below exists only in Qt's own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.resize(kFileDialogSize);
    // When no such child is found, the columns keep their default widths.
    if (auto* details = dialog.findChild<QTreeView*>(u"treeView"_s)) {
        // Name, Size, Type, Date Modified: the date whole, the name with the rest.
        const QFontMetrics metrics = details->fontMetrics();
        QHeaderView* header = details->header();
        // The name column gets about 40 average characters; each other column gets the width of a
        // sample of its widest expected text plus a margin of 24.
        header->resizeSection(0, metrics.averageCharWidth() * 40);
        header->resizeSection(1, metrics.horizontalAdvance(u"1023.9 KiB"_s) + 24);
        header->resizeSection(2, metrics.horizontalAdvance(u"Folder  csv File"_s) + 24);
        header->resizeSection(3, metrics.horizontalAdvance(u"31/12/2026 23:59:59 PM"_s) + 24);
    }
}

}  // namespace

MessageAnswer QtDialogs::message(const QString& text, const QString& caption, MessageIcon icon,
                                 MessageButtons buttons) {
    QMessageBox box(
        icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, caption,
        DisplayText(text),
        buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
        dialogParent());
    box.setTextFormat(Qt::PlainText);
    FitCaption(box, caption);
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
    QFileDialog dialog(dialogParent(), title, QString(), filters.join(u";;"_s));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    SizeFileDialog(dialog);
    // ExistingFiles lets several existing files be chosen; Cancel gives an empty list.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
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
    SizeFileDialog(dialog);
    // Cancel or an empty selection gives an empty choice, so saveFile then returns an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return {dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}

QString QtDialogs::browseFolder(const QString& title, const QString& startFolder) {
    QFileDialog dialog(dialogParent(), title, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    SizeFileDialog(dialog);
    // The first selected folder, or an empty text on Cancel.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().constFirst()
               : QString();
}

int QtDialogs::chooseItem(const QString& prompt, const QString& caption, const QStringList& items,
                          int current) {
    bool accepted = false;
    // false makes the list non-editable, so an accepted answer is always one of items.
    const QString chosen = QInputDialog::getItem(dialogParent(), caption, DisplayText(prompt),
                                                 items, current, false, &accepted);
    // indexOf finds the first equal item, so with duplicate items the first one's position is
    // returned; Cancel gives -1.
    return accepted ? int(items.indexOf(chosen)) : -1;
}

QString QtSettingsStore::userSettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/Quenby.conf"_s;
}

QtSettingsStore::QtSettingsStore() : QtSettingsStore(userSettingsPath()) {}

QtSettingsStore::QtSettingsStore(const QString& path) {
    FileStatus info;
    // The store falls back to memory only when the status call returns 0 and the path is some
    // other kind, such as a folder; any other status result goes on to QSettings.
    if (TheFileSystem().pathStatus(QFile::encodeName(path).constData(), info) == 0 &&
        info.kind != FileKind::Regular) {
        m_problem = u"The settings cannot be kept: "_s + path +
                    u" is not a regular file. Tallowin starts with its default settings, and "
                    u"changes to them last only until it ends."_s;
        // m_settings stays null, and read and write test that to use m_memory instead.
        return;
    }
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QtSettingsStore::~QtSettingsStore() = default;

QString QtSettingsStore::read(const QString& key, const QString& fallback) const {
    if (m_settings == nullptr) {
        // Gives the value written in this run, else fallback; nothing here outlives the program.
        return m_memory.value(key, fallback);
    }
    // Read without a default: a missing key gives an invalid QVariant, which falls to the default
    // case and so returns fallback.
    const QVariant value = m_settings->value(u"Tallowin/"_s + key);
    // A value edited by hand may read as a list (an unquoted comma) or as a type no text
    // comes from; the first is the text it was meant to be, the second is no value.
    switch (value.typeId()) {
        case QMetaType::QString:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            return value.toString();
        case QMetaType::QStringList:
            // An unquoted "x,y" parses as ["x", "y"] and comes back as "x, y".
            return value.toStringList().join(u", "_s);
        case QMetaType::QByteArray:
            // The bytes are taken as UTF-8.
            return QString::fromUtf8(value.toByteArray());
        default:
            // Any other parsed type counts as no value.
            return fallback;
    }
}

void QtSettingsStore::write(const QString& key, const QString& value) {
    if (m_settings == nullptr) {
        // Kept only in memory, so the change lasts until the program ends.
        m_memory.insert(key, value);
        return;
    }
    m_settings->setValue(u"Tallowin/"_s + key, value);
    m_settings->sync();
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
    FitCaption(box, caption);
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
    FitCaption(box, caption);
    // The details stay behind the box's details button, so a long list does not stretch the box.
    box.setDetailedText(details);
    box.exec();
}

}  // namespace tallowin
