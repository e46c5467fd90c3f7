#pragma once

#include <QString>
#include <vector>

#include "core/failure.h"
#include "extract/extractionhost.h"

namespace tallowin::testing {

// A window for extraction commands without widgets: it records what the command did to the
// progress display, the pointer and the table's enabled state, and can fail on demand.
class FakeExtractionHost final : public ExtractionHost {
public:
    ListViewModel& inputFileList() override { return files; }
    ListViewModel& resultTable() override { return results; }
    bool removeDuplicates() const override {
        if (failingOptionReads > 0) {
            --failingOptionReads;
            throw Failure(QStringLiteral("The option could not be read."));
        }
        return check1;
    }
    bool showSourceFilename() const override { return check14; }
    void setProgressValue(double percent) override { progressValues.push_back(percent); }
    void setProgressText(const QString& text) override { progressTexts.push_back(text); }
    void setBusyPointer(bool busy) override { busyPointer = busy; }
    void setResultTableEnabled(bool enabled) override {
        tableEnabled = enabled;
        enabledCalls.push_back(enabled);
    }

    // Each row as its text, or "path|text" in the two-column layout.
    QStringList resultRows() const {
        QStringList rows;
        for (qsizetype i = 0; i < results.size(); ++i) {
            const ListRow& row = results.row(i);
            rows.append(row.hasSubItem ? row.text + u'|' + row.subItem : row.text);
        }
        return rows;
    }

    ListViewModel files;
    ListViewModel results;
    bool check1 = false;
    bool check14 = false;
    mutable int failingOptionReads = 0;
    bool busyPointer = false;
    bool tableEnabled = true;
    std::vector<bool> enabledCalls;
    std::vector<double> progressValues;
    QStringList progressTexts;
};

}  // namespace tallowin::testing
