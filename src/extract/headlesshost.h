#pragma once

#include "core/listviewmodel.h"
#include "extract/extractionhost.h"

namespace tallowin {

// The roles of a run without a window: the input file list, the results table and the two
// options as given; nothing is shown.
class HeadlessHost : public ExtractionHost {
public:
    explicit HeadlessHost(bool removeDuplicates = false, bool showSourceFilename = false)
        : m_removeDuplicates(removeDuplicates), m_showSourceFilename(showSourceFilename) {}

    ListViewModel& inputFileList() override { return m_inputFiles; }
    ListViewModel& resultTable() override { return m_results; }
    bool removeDuplicates() const override { return m_removeDuplicates; }
    bool showSourceFilename() const override { return m_showSourceFilename; }
    void setResultTableEnabled(bool) override {}
    void setProgressValue(double) override {}
    void setProgressText(const QString&) override {}
    void setBusyPointer(bool) override {}
    bool isBusyPointer() const override { return false; }

protected:
    ListViewModel m_inputFiles;
    ListViewModel m_results;

private:
    bool m_removeDuplicates;
    bool m_showSourceFilename;
};

}  // namespace tallowin
