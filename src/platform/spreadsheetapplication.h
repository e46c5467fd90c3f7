#pragma once

#include <QString>

namespace tallowin {

// The desktop's spreadsheet program, reached through a workbook file that it opens.
class SpreadsheetApplication {
public:
    virtual ~SpreadsheetApplication() = default;
    // True when some program can be expected to open an .xlsx workbook.
    virtual bool isInstalled() = 0;
    // Opens the workbook with the desktop's default program; false when that failed.
    virtual bool open(const QString& workbookPath) = 0;
};

}  // namespace tallowin
