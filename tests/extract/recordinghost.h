/*
 * Implements the extraction host, the marker window and the text-set window with plain public
 * fields, so tests can set the inputs a run reads and inspect what it wrote. Each override either
 * returns a field or stores its argument. RecordingHost also counts how often the results table's
 * enabled state is set, and can be made to throw when an option is read.
 */
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "core/failure.h"
#include "extract/betweenmarkers.h"
#include "extract/extractionhost.h"
#include "extract/textsets.h"

namespace tallowin::testing {

// A main window without widgets: the two lists, the options and a record of what the run did
// to the progress display and the results table's enabled state.
class RecordingHost final : public ExtractionHost {
public:
    ListViewModel& inputFileList() override { return files; }
    ListViewModel& resultTable() override { return results; }
    bool removeDuplicates() const override { return check1; }
    // With failOptions set, reading this option throws a Failure, so a test can make the options
    // unreadable partway through a run.
    bool showSourceFilename() const override {
        if (failOptions) {
            throw Failure(QStringLiteral("The option box cannot be read"));
        }
        return check14;
    }
    void setProgressValue(double percent) override { progressValue = percent; }
    void setProgressText(const QString& text) override { progressText = text; }
    void setBusyPointer(bool busy) override { busyPointer = busy; }
    // tableEnabledCalls counts every call, including calls that repeat the current state.
    void setResultTableEnabled(bool enabled) override {
        tableEnabled = enabled;
        ++tableEnabledCalls;
    }

    // Reads the result text of each row, in table order.
    QStringList resultTexts() const {
        QStringList texts;
        for (qsizetype i = 0; i < results.size(); ++i) {
            texts.append(results.row(i).resultText());
        }
        return texts;
    }
    QStringList columnCaptions() const {
        QStringList captions;
        for (int c = 0; c < results.columnTotal(); ++c) {
            captions.append(results.column(c).caption);
        }
        return captions;
    }

    ListViewModel files;
    ListViewModel results;
    bool check1 = false;
    bool check14 = false;
    bool failOptions = false;
    double progressValue = 0;
    QString progressText = QStringLiteral("Progress Bar");
    bool busyPointer = false;
    // tableEnabled starts true and tableEnabledCalls at zero, so a run that never touches the
    // table leaves both as they were.
    bool tableEnabled = true;
    int tableEnabledCalls = 0;
};

class FakeMarkerWindow final : public MarkerWindow {
public:
    QString startMarker() const override { return start; }
    QString endMarker() const override { return end; }
    void setBusyPointer(bool busy) override { busyPointer = busy; }
    // Returns the ending field, which lets a test end the program in the middle of a run.
    bool programEnding() const override { return ending; }

    QString start;
    QString end;
    bool busyPointer = false;
    bool ending = false;
};

class FakeTextSetWindow final : public TextSetWindow {
public:
    TextSetList& textSet() override { return items; }
    void setBusyPointer(bool busy) override { busyPointer = busy; }
    void closeWindow() override { ++closeRequests; }
    bool programEnding() const override { return ending; }

    MemoryTextSetList items;
    bool busyPointer = false;
    int closeRequests = 0;
    bool ending = false;
};

}  // namespace tallowin::testing
