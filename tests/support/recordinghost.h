#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/listviewmodel.h"
#include "extract/extractionhost.h"
#include "support/qtprinters.h"

namespace tallowin::testing {

// A window stand-in for command logic: two lists, the two options and a record of every
// progress value, progress text and pointer change.
class RecordingHost final : public ExtractionHost {
public:
    ListViewModel& inputFileList() override { return files; }
    ListViewModel& resultTable() override { return results; }
    bool removeDuplicates() const override { return dedupe; }
    bool showSourceFilename() const override { return showSource; }
    void setProgressValue(double percent) override { progressValues.push_back(percent); }
    void setProgressText(const QString& text) override { progressTexts.append(text); }
    void setBusyPointer(bool busy) override { busyPointer = busy; }
    void setResultTableEnabled(bool enabled) override {
        resultTableEnabled = enabled;
        ++enableChanges;
    }

    // The results as "text" or "text|sub-item" strings, for compact comparisons.
    QStringList rows() const {
        QStringList out;
        for (qsizetype i = 0; i < results.size(); ++i) {
            const ListRow& r = results.row(i);
            out.append(r.hasSubItem ? r.text + u'|' + r.subItem : r.text);
        }
        return out;
    }
    QStringList captions() const {
        QStringList out;
        for (int i = 0; i < results.columnTotal(); ++i) {
            out.append(results.column(i).caption);
        }
        return out;
    }

    ListViewModel files;
    ListViewModel results;
    bool dedupe = false;
    bool showSource = false;
    bool busyPointer = false;
    bool resultTableEnabled = true;
    int enableChanges = 0;
    std::vector<double> progressValues;
    QStringList progressTexts;
};

}  // namespace tallowin::testing
