#pragma once

#include <QString>

#include "core/rowlist.h"

namespace tallowin {

// The parts a front-end plays for the commands. A command takes only the roles it uses, so
// the window, the command line and the tests each present them with the members they have.

// The progress bar and its caption.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // A share in percent; it may pass 100 on the last rows of a long list.
    virtual void setProgressValue(double percent) = 0;
    virtual void setProgressText(const QString& text) = 0;
    // Shows both at once, for work that never yields: the window repaints the bar itself.
    virtual void showProgressNow(double percent, const QString& text) {
        setProgressValue(percent);
        setProgressText(text);
    }
};

// The busy pointer. While it shows, the input file list is read by position and is not
// changed.
class BusyIndicator {
public:
    virtual ~BusyIndicator() = default;
    virtual void setBusyPointer(bool busy) = 0;
    virtual bool isBusyPointer() const = 0;
};

// The input file list, in the order the files are read.
class InputFiles {
public:
    virtual ~InputFiles() = default;
    virtual RowList& inputFileList() = 0;
};

// The results table.
class Results {
public:
    virtual ~Results() = default;
    virtual RowList& resultTable() = 0;
    // The table takes no clicks while a run fills it.
    virtual void setResultTableEnabled(bool enabled) = 0;
};

}  // namespace tallowin
