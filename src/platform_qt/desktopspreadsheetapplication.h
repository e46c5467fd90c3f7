#pragma once

#include <QStringList>

#include "platform/spreadsheetapplication.h"

namespace tallowin {

inline const QString kWorkbookMimeType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// Finds a spreadsheet program the way the desktop does: a desktop entry that declares the
// workbook type, an association in a mimeapps.list, or a well-known program on the PATH.
// The folders are injectable so tests can build a desktop of their own.
class DesktopSpreadsheetApplication final : public SpreadsheetApplication {
public:
    struct Places {
        QStringList applicationFolders;  // folders of .desktop entries
        QStringList mimeAppsLists;       // mimeapps.list files
        QStringList programFolders;      // the PATH
    };

    // The places of this user's desktop session.
    DesktopSpreadsheetApplication();
    explicit DesktopSpreadsheetApplication(Places places) : m_places(std::move(places)) {}

    bool isInstalled() override;
    bool open(const QString& workbookPath) override;

    static Places SessionPlaces();

private:
    bool hasDesktopEntryForWorkbooks() const;
    bool hasAssociationForWorkbooks() const;
    bool hasKnownProgramOnPath() const;

    Places m_places;
};

}  // namespace tallowin
