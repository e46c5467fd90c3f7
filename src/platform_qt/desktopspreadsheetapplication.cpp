/*
 * Decides whether the desktop has a program for .xlsx workbooks, and opens a workbook with the
 * desktop's default program. isInstalled tries three tests and stops at the first that succeeds: a
 * visible desktop entry whose MimeType lists the workbook type, a mimeapps.list association naming
 * such a visible entry, or a known spreadsheet program on the PATH. The first two parse
 * desktop-entry style files through GroupEntries and DesktopEntries. Every check reads the files
 * anew from the folders in m_places, which the default constructor takes from the session.
 */
#include "platform_qt/desktopspreadsheetapplication.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// Programs that open workbooks even when the desktop has no association for them.
const QStringList kKnownSpreadsheetPrograms = {
    u"localc"_s,   u"libreoffice"_s,    u"soffice"_s,
    u"gnumeric"_s, u"calligrasheets"_s, u"onlyoffice-desktopeditors"_s,
};

// The "key=value" lines of one group of a desktop-entry style file.
QList<std::pair<QString, QString>> GroupEntries(const QString& path, const QString& group) {
    QList<std::pair<QString, QString>> entries;
    QFile file(path);
    // A file that cannot be opened, such as a missing mimeapps.list, gives no entries.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return entries;
    }
    QTextStream in(&file);
    bool inGroup = false;
    QString line;
    while (in.readLineInto(&line)) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            // Any header ends the current group, so only lines under "[group]" up to the next
            // header count; a repeated header opens the group again.
            inGroup = trimmed == u'[' + group + u']';
            continue;
        }
        const qsizetype equals = trimmed.indexOf(u'=');
        // equals > 0 skips lines without "=" and lines with an empty key; both sides are trimmed,
        // so "MimeType = a;b;" gives ("MimeType", "a;b;").
        if (inGroup && equals > 0) {
            entries.append({trimmed.first(equals).trimmed(), trimmed.sliced(equals + 1).trimmed()});
        }
    }
    return entries;
}

QStringList SemicolonList(const QString& value) {
    // Doubled or trailing semicolons give no empty items: "a;;b;" is ["a", "b"].
    return value.split(u';', Qt::SkipEmptyParts);
}

struct DesktopEntry {
    bool hidden = false;
    bool declaresWorkbooks = false;
};

// The desktop entries by desktop-file id ("kde4/a.desktop" is "kde4-a.desktop"). An entry
// in an earlier folder hides one of the same id in a later folder, even when it is hidden.
QHash<QString, DesktopEntry> DesktopEntries(const QStringList& folders) {
    QHash<QString, DesktopEntry> entries;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {u"*.desktop"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = QDir(folder).relativeFilePath(path);
            id.replace(u'/', u'-');
            if (entries.contains(id)) {
                continue;
            }
            DesktopEntry entry;
            for (const auto& [key, value] : GroupEntries(path, u"Desktop Entry"_s)) {
                if (key == u"Hidden"_s) {
                    // Only the exact value "true" hides; when a key repeats, its last line
                    // decides.
                    entry.hidden = value == u"true"_s;
                } else if (key == u"MimeType"_s) {
                    entry.declaresWorkbooks = SemicolonList(value).contains(kWorkbookMimeType);
                }
            }
            entries.insert(id, entry);
        }
    }
    return entries;
}

}  // namespace

DesktopSpreadsheetApplication::DesktopSpreadsheetApplication() : m_places(SessionPlaces()) {}

DesktopSpreadsheetApplication::Places DesktopSpreadsheetApplication::SessionPlaces() {
    Places places;
    places.applicationFolders =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        // The config folders' lists come before the application folders' lists, and
        // hasAssociationForWorkbooks reads them in this order.
        places.mimeAppsLists.append(folder + u"/mimeapps.list"_s);
    }
    for (const QString& folder : places.applicationFolders) {
        places.mimeAppsLists.append(folder + u"/mimeapps.list"_s);
    }
    places.programFolders =
        qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return places;
}

bool DesktopSpreadsheetApplication::isInstalled() {
    // The PATH test runs only when neither desktop test finds a program.
    return hasDesktopEntryForWorkbooks() || hasAssociationForWorkbooks() || hasKnownProgramOnPath();
}

bool DesktopSpreadsheetApplication::open(const QString& workbookPath) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(workbookPath));
}

bool DesktopSpreadsheetApplication::hasDesktopEntryForWorkbooks() const {
    const QHash<QString, DesktopEntry> entries = DesktopEntries(m_places.applicationFolders);
    return std::any_of(entries.cbegin(), entries.cend(), [](const DesktopEntry& entry) {
        return !entry.hidden && entry.declaresWorkbooks;
    });
}

bool DesktopSpreadsheetApplication::hasAssociationForWorkbooks() const {
    // Entries are gathered first so that an association counts only when the id it names has a
    // visible entry; an id with no entry in the application folders is ignored.
    const QHash<QString, DesktopEntry> entries = DesktopEntries(m_places.applicationFolders);
    for (const QString& list : m_places.mimeAppsLists) {
        for (const QString& group : {u"Default Applications"_s, u"Added Associations"_s}) {
            for (const auto& [key, value] : GroupEntries(list, group)) {
                if (key != kWorkbookMimeType) {
                    continue;
                }
                for (const QString& id : SemicolonList(value)) {
                    const auto entry = entries.constFind(id);
                    if (entry != entries.cend() && !entry->hidden) {
                        // Any one visible entry named in any list or group is enough.
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

bool DesktopSpreadsheetApplication::hasKnownProgramOnPath() const {
    // findExecutable searches the system PATH when it is given no folders, so an empty list is
    // answered here to keep an injected Places away from the real PATH.
    if (m_places.programFolders.isEmpty()) {
        return false;
    }
    for (const QString& program : kKnownSpreadsheetPrograms) {
        // findExecutable gives an empty string when no executable of that name is in the folders.
        if (!QStandardPaths::findExecutable(program, m_places.programFolders).isEmpty()) {
            return true;
        }
    }
    return false;
}

}  // namespace tallowin
