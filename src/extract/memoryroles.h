#pragma once

#include "core/rowlist.h"
#include "extract/extractionhost.h"

namespace tallowin {

// The roles of a run without a window: the input file list and the results table held in
// memory; progress and the pointer are not shown.
class MemoryRoles : public ExtractionHost {
public:
    RowList& inputFileList() override { return m_inputFiles; }
    RowList& resultTable() override { return m_results; }
    void setResultTableEnabled(bool) override {}
    void setProgressValue(double) override {}
    void setProgressText(const QString&) override {}
    void setBusyPointer(bool) override {}
    bool isBusyPointer() const override { return false; }

protected:
    RowList m_inputFiles;
    RowList m_results;
};

}  // namespace tallowin
