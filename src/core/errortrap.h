#pragma once

#include <QString>
#include <exception>
#include <new>

#include "core/failure.h"

namespace tallowin {

// Shows one failure to the person using the program (a message box in the window,
// stderr in the command-line front-end, a recorder in tests).
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void report(const QString& description, const QString& location, int line) = 0;
};

// The text of the uniform "Application Error" message.
QString ErrorReportText(const QString& description, const QString& location, int line);

inline const QString kErrorReportCaption = QStringLiteral("Application Error");
inline const QString kSupportAddress = QStringLiteral("support@quenby.example");

// Runs the numbered statements of one handler. A statement that throws is reported
// with the handler's location and the statement's number, and the handler goes on with
// its next statement. Statements are numbered 100, 102, 104, ... in written order; the
// numbers are written at each call so that a statement inside a loop keeps its number.
//
// A statement that runs out of memory is reported once per trap, from text made before
// (nothing is allocated on the way); later ones are failed steps without a report. A run
// that tells the shortage itself when it stops holds those reports back altogether: once a
// statement ran out of memory, every later one is then skipped as failed, so the run ends.
class ErrorTrap {
public:
    ErrorTrap(ErrorReporter& reporter, QString location)
        : m_reporter(reporter), m_location(std::move(location)) {}

    const QString& location() const { return m_location; }

    // Runs a statement; answers false when it failed (and was reported).
    template <typename Statement>
    bool step(int line, Statement&& statement) {
        if (skipsAll()) {
            return false;
        }
        try {
            statement();
            return true;
        } catch (const std::bad_alloc&) {
            outOfMemory(line);
            return false;
        } catch (const std::exception& error) {
            report(line, error);
            return false;
        }
    }

    // Evaluates a test. A test that fails counts as true, so the branch it guards runs.
    template <typename Condition>
    bool test(int line, Condition&& condition) {
        if (skipsAll()) {
            return true;
        }
        try {
            return static_cast<bool>(condition());
        } catch (const std::bad_alloc&) {
            outOfMemory(line);
            return true;
        } catch (const std::exception& error) {
            report(line, error);
            return true;
        }
    }

    // A statement of this trap ran out of memory.
    bool ranOutOfMemory() const { return m_outOfMemory; }
    // Running out of memory is not reported from here on: the caller tells it.
    void holdBackOutOfMemory() { m_holdsBackOutOfMemory = true; }

private:
    bool skipsAll() const { return m_outOfMemory && m_holdsBackOutOfMemory; }
    void report(int line, const std::exception& error);
    void outOfMemory(int line) noexcept;

    ErrorReporter& m_reporter;
    QString m_location;
    bool m_outOfMemory = false;
    bool m_holdsBackOutOfMemory = false;
};

}  // namespace tallowin
