#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <set>
#include <vector>

#include "core/failure.h"
#include "extract/resultsink.h"
#include "support/fakes.h"

namespace tallowin::testing {

// A results table that cannot take some rows: the results offered are counted from 1, and
// those whose numbers are in `failing` fail as a row that cannot be added; the others are kept
// in order. Problems are recorded, and `onProblem` runs as each is reported.
class FailingSink final : public ResultSink {
public:
    explicit FailingSink(std::set<int> failingResults) : failing(std::move(failingResults)) {}

    void clear() override { texts.clear(); }
    void result(QStringView text, const QString&) override {
        ++offered;
        if (failing.contains(offered)) {
            throw Failure(QStringLiteral("The result could not be added."));
        }
        texts.append(text.toString());
    }
    void problem(const QString& description, const QString& location, int line) override {
        reports.push_back({description, location, line});
        if (onProblem) {
            onProblem();
        }
    }
    void refusal(const QString& message) override { refusals.append(message); }

    std::set<int> failing;
    int offered = 0;
    QStringList texts;
    std::vector<ReportedError> reports;
    QStringList refusals;
    std::function<void()> onProblem;
};

}  // namespace tallowin::testing
