#pragma once

#include <QObject>
#include <QString>
#include <atomic>

#include "platform/services.h"

namespace tallowin {

// What the progress bar shows while no operation runs.
inline const QString kProgressRestCaption = QStringLiteral("Progress Bar");

// Thrown at a check of a long operation that was asked to stop. It is not a std::exception,
// so error traps let it pass on to the operation, which ends there without a report.
struct OperationStopped {};

// The long operations that run at a time (extractions, folder scans, exports, ...) and the
// Stop command. Operations nest: one may start in the yields of another, and a stop ends
// every operation running at that moment, but none that starts after it.
class LongOperations final : public QObject {
    Q_OBJECT

public:
    bool anyRunning() const { return m_running > 0; }

    // Asks every operation running now to end at its next check.
    void requestStop();
    // Every operation, running or yet to start, ends at its next check. Only sets a flag, so a
    // signal handler may call it.
    void haltForGood() noexcept { m_halted.store(true, std::memory_order_relaxed); }
    bool halted() const { return m_halted.load(std::memory_order_relaxed); }

Q_SIGNALS:
    // The first operation began, or the last one ended.
    void runningChanged(bool running);
    // An operation that was stopped has ended; `summary` says how far it got.
    void operationStopped(const QString& summary);
    // After runningChanged(false), once every receiver of it has brought the window to rest:
    // the place for what is said at the end of a run.
    void runEnded();

private:
    friend class LongOperation;
    void begin();
    void end(const QString* stoppedSummary);

    int m_running = 0;
    quint64 m_stops = 0;
    std::atomic<bool> m_halted{false};
};

// One long operation, for as long as the object lives.
class LongOperation final {
public:
    explicit LongOperation(LongOperations& operations);
    ~LongOperation();
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

    // True once a stop was asked for after the operation began.
    bool stopRequested() const {
        return m_operations.m_stops != m_stopsAtStart || m_operations.halted();
    }
    // Throws OperationStopped when a stop was asked for.
    void checkStop() const {
        if (stopRequested()) {
            throw OperationStopped();
        }
    }
    // The operation ends because of a stop, having done what `summary` says; the summary is
    // handed on when the operation has ended.
    void endStopped(const QString& summary) {
        m_stopped = true;
        m_summary = summary;
    }

private:
    LongOperations& m_operations;
    quint64 m_stopsAtStart;
    bool m_stopped = false;
    QString m_summary;
};

// A yield to the window system after which a stopped operation ends: it throws
// OperationStopped. Without an operation it only yields.
class StoppableYield final {
public:
    StoppableYield(EventYield& events, const LongOperation* operation)
        : m_events(events), m_operation(operation) {}
    void operator()() {
        m_events.yield();
        if (m_operation != nullptr) {
            m_operation->checkStop();
        }
    }

private:
    EventYield& m_events;
    const LongOperation* m_operation;
};

// A count as people read it: digits grouped by thousands ("38,229").
QString GroupedNumber(qsizetype number);

// The caption of a run that was stopped: "Stopped: N results from K of M files."
QString StoppedRunSummary(qsizetype results, qsizetype filesBegun, qsizetype fileCount);

}  // namespace tallowin
