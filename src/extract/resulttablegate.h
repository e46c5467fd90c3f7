#pragma once

#include "core/errortrap.h"
#include "platform/roles.h"
#include "platform/services.h"

namespace tallowin {

// The results table is disabled while a line or a number is looked at and enabled after it.
// Nothing can look at the table between two yields, so the wanted state reaches the widget
// only when events may be handled: at a yield, and while an error report is shown. Two widget
// calls for every line would cost more than the scan itself. Reports pass on to `errors`.
class ResultTableGate final : public ErrorReporter {
public:
    ResultTableGate(Results& results, ErrorReporter& errors)
        : m_results(results), m_errors(errors) {}

    void setEnabled(bool enabled) { m_wanted = enabled; }

    void yield(EventYield& events) {
        apply();
        events.yield();
    }

    void apply() {
        if (m_wanted != m_shown) {
            m_results.setResultTableEnabled(m_wanted);
            m_shown = m_wanted;
        }
    }

    void report(const QString& description, const QString& location, int line) override {
        apply();
        m_errors.report(description, location, line);
    }

private:
    Results& m_results;
    ErrorReporter& m_errors;
    bool m_wanted = true;
    bool m_shown = true;
};

}  // namespace tallowin
