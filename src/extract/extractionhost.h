#pragma once

#include <QString>

#include "core/listviewmodel.h"

namespace tallowin {

// What an extraction command needs of the window that runs it: the file list, the results
// table, the two options (read anew at every use) and the progress display.
class ExtractionHost {
public:
    virtual ~ExtractionHost() = default;

    virtual ListViewModel& inputFileList() = 0;
    virtual ListViewModel& resultTable() = 0;
    // "Remove duplicate results" (Check1).
    virtual bool removeDuplicates() const = 0;
    // "Show source filename next to extracted text" (Check14).
    virtual bool showSourceFilename() const = 0;

    virtual void setProgressValue(double percent) = 0;
    virtual void setProgressText(const QString& text) = 0;
    virtual void setBusyPointer(bool busy) = 0;
    virtual void setResultTableEnabled(bool enabled) = 0;
};

}  // namespace tallowin
