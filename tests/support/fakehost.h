#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "core/rowlist.h"
#include "extract/extractionhost.h"
#include "support/qtprinters.h"
#include "support/resulttable.h"

namespace tallowin::testing {

// A window stand-in for command logic: the two lists, a record of every progress value and
// text, pointer change and enabling of the results table.
class FakeHost final : public ExtractionHost {
public:
    RowList& inputFileList() override { return files; }
    RowList& resultTable() override { return results; }
    void setResultTableEnabled(bool enabled) override {
        resultTableEnabled = enabled;
        enabledCalls.push_back(enabled);
    }
    void setProgressValue(double percent) override { progressValues.push_back(percent); }
    void setProgressText(const QString& text) override { progressTexts.append(text); }
    void setBusyPointer(bool busy) override {
        busyPointer = busy;
        busyChanges.push_back(busy);
    }
    bool isBusyPointer() const override { return busyPointer; }
    // Kept apart from the values and texts: the window draws these at once.
    void showProgressNow(double percent, const QString& text) override {
        shownNow.emplace_back(percent, text);
    }

    // The results as "text" or "text|sub-item", for compact comparisons.
    QStringList rows() const { return RowTexts(results, RowForm::TextAndSubItem); }
    QStringList captions() const {
        QStringList out;
        for (int i = 0; i < results.columnTotal(); ++i) {
            out.append(results.column(i).caption);
        }
        return out;
    }

    RowList files;
    RowList results;
    bool busyPointer = false;
    std::vector<bool> busyChanges;
    bool resultTableEnabled = true;
    std::vector<bool> enabledCalls;
    std::vector<double> progressValues;
    QStringList progressTexts;
    std::vector<std::pair<double, QString>> shownNow;
};

}  // namespace tallowin::testing
