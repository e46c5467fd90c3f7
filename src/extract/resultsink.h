#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

#include "core/errortrap.h"
#include "core/memorybudget.h"
#include "extract/extractionhost.h"
#include "extract/extractionrun.h"
#include "platform/platform.h"

namespace tallowin {

inline const QString kWindowMemoryAdvice =
    QStringLiteral("Narrow the command, or use tallowin-cli, which streams its results.");

// Where a command's results, problems and refusals go: the window's results table, standard
// output of the command-line front-end, or a recorder in tests. A command never writes into a
// table itself.
class ResultSink {
public:
    virtual ~ResultSink() = default;

    // The run starts afresh: every result so far is dropped.
    virtual void clear() = 0;
    // Input `path` is about to be read, and is done with (read whole, cut short or failed).
    virtual void beginInput(const QString& path) { (void)path; }
    virtual void endInput(const QString& path) { (void)path; }
    // One accepted text of `path`, taken under the two options as they are now; duplicates are
    // judged on the text itself. The text is only borrowed for the call.
    virtual void result(QStringView text, const QString& path) = 0;
    // The same, given as bytes known to be valid UTF-8 (the encoding of the same text).
    virtual void result(QByteArrayView validUtf8, const QString& path);
    // The run reads records: the field columns are now `names` (those told before, then
    // more). Results are records written as CSV in their order (see RowList's records).
    virtual void recordColumns(const QStringList& names) { (void)names; }
    // A failed statement of a command, reported with where it happened.
    virtual void problem(const QString& description, const QString& location, int line) = 0;
    // The command refuses to run, or to go on, and says why.
    virtual void refusal(const QString& message) = 0;
    // True once no more results are wanted (their reader went away, or they filled the
    // memory); a run then stops at its next file or block.
    virtual bool stopped() const { return filledMemory(); }

    // True once the results kept filled the memory this program may use; later results are
    // dropped until the run has stopped.
    virtual bool filledMemory() const { return false; }
    // Whether `bytes` more (a line being joined or read again to become a result) still fit in
    // the memory results may take; once they do not, the sink is full as when its results
    // fill the memory, and the run stops.
    virtual bool roomFor(qsizetype bytes) {
        (void)bytes;
        return true;
    }
    // How many results were kept, for the message that says the memory is full.
    virtual qsizetype resultsKept() const { return 0; }
    // What to do when the results do not fit in memory.
    virtual QString memoryAdvice() const { return kWindowMemoryAdvice; }
    // The run stopped because memory ran short (the results filled it, or an allocation
    // failed); told once, after the run has ended. Refused by default.
    virtual void tellMemoryFilled(const QString& message) { refusal(message); }
};

// "The results filled the memory this program may use: N results were kept. " and `advice`.
QString MemoryFilledMessage(qsizetype kept, const QString& advice);
// "Out of memory: the run stopped. N results were kept. " and `advice`.
QString OutOfMemoryMessage(qsizetype kept, const QString& advice);

// The window's sink: results go into the host's results table through AddResult, problems to
// the platform's error report and refusals to a message box. Once the table holds more than
// the memory budget allows, it takes no more results and the run stops.
class TableSink final : public ResultSink {
public:
    // Results go in under the options of `run` as it stands at each result.
    TableSink(ExtractionHost& host, Platform& platform, const LiveRun& run)
        : m_host(host), m_platform(platform), m_run(run) {}

    void clear() override;
    void result(QStringView text, const QString& path) override;
    void result(QByteArrayView validUtf8, const QString& path) override;
    void recordColumns(const QStringList& names) override;
    void problem(const QString& description, const QString& location, int line) override;
    void refusal(const QString& message) override;
    bool filledMemory() const override { return m_filled; }
    bool roomFor(qsizetype bytes) override { return !m_filled && fits(bytes); }
    qsizetype resultsKept() const override { return m_host.resultTable().size(); }
    void tellMemoryFilled(const QString& message) override;

private:
    // Whether the results, and `more` bytes, still fit in the budget; checked after every
    // result.
    bool fits(qsizetype more = 0);

    ExtractionHost& m_host;
    Platform& m_platform;
    const LiveRun& m_run;
    // Taken at the run's first result, from what the table holds then.
    std::optional<MemoryBudget> m_budget;
    bool m_filled = false;
};

// Hands a trap's reports to a sink.
class SinkReporter final : public ErrorReporter {
public:
    explicit SinkReporter(ResultSink& sink) : m_sink(sink) {}
    void report(const QString& description, const QString& location, int line) override {
        m_sink.problem(description, location, line);
    }

private:
    ResultSink& m_sink;
};

}  // namespace tallowin
