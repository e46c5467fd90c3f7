#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <optional>

#include "cli/cliplatform.h"
#include "cli/seentexts.h"
#include "cli/utf8output.h"
#include "extract/resultsink.h"

namespace tallowin {

// The command-line front-end's sink. Printing, each result goes to standard output as soon as
// the command accepts it, in input order, and only the set of texts already printed is kept
// (for --dedupe). Collecting, results go into the host's table, for outputs that need every
// row first (column widths, a workbook). Problems go to standard error; a refusal is told once.
// What is kept (the table, the set of printed texts) stops the run once it would outgrow the
// memory the program may use; plain printing keeps nothing and is not limited.
class CliSink final : public ResultSink {
public:
    struct Settings {
        bool dedupe = false;
        bool source = false;
        char terminator = '\n';
        bool collect = false;  // into the table instead of printing
        // Printed as CSV (--csv): a header line first, then one record a result, CR LF after
        // each. `records`: the results are records of fields (--fields with a command that
        // reads them).
        bool csv = false;
        bool records = false;
        // Problems reported before the first input is begun are no input problems (the pieces
        // of a line number list).
        bool earlyProblemsAreNotes = false;
    };

    CliSink(const Settings& settings, ExtractionHost& host, Platform& platform, const LiveRun& run,
            CliErrorReporter& errors, DiagnosticOutput& diagnostics, QString commandName,
            Utf8Output& out);

    void clear() override;
    void beginInput(const QString& path) override;
    void result(QStringView text, const QString& path) override;
    void result(QByteArrayView validUtf8, const QString& path) override;
    void recordColumns(const QStringList& names) override;
    void problem(const QString& description, const QString& location, int line) override;
    void refusal(const QString& message) override;
    bool stopped() const override { return m_out.failed() || filledMemory(); }
    bool filledMemory() const override {
        return m_seenFilled || m_lineFilled || m_table.filledMemory();
    }
    bool roomFor(qsizetype bytes) override;
    qsizetype resultsKept() const override;
    QString memoryAdvice() const override;
    void tellMemoryFilled(const QString& message) override;

    // The run has ended: printing CSV, the header stands even when no result followed it.
    void finish();
    bool refused() const { return m_refused; }
    bool hadProblem() const { return m_problem; }
    // The run stopped because memory ran short (and said so); nothing more is written.
    bool ranShortOfMemory() const { return m_shortOfMemory; }

private:
    void print(QByteArrayView utf8, const QString& path);
    void printCsvHeader();
    // Printing CSV: a record with fields under columns that came after the header was printed
    // is told once.
    void tellLateColumns(QByteArrayView record);

    Settings m_settings;
    TableSink m_table;
    CliErrorReporter& m_errors;
    DiagnosticOutput& m_diagnostics;
    QString m_commandName;
    Utf8Output& m_out;
    SeenTexts m_seen;
    // For --dedupe, taken at the first result.
    std::optional<MemoryBudget> m_seenBudget;
    bool m_seenFilled = false;
    // For a printed line held whole before it is printed, taken at the first such line.
    std::optional<MemoryBudget> m_lineBudget;
    bool m_lineFilled = false;
    qsizetype m_printed = 0;
    bool m_shortOfMemory = false;
    QStringEncoder m_encoder;
    QByteArray m_scratch;
    // Printing CSV: the field columns told so far, and how many the printed header named.
    QStringList m_columns;
    qsizetype m_headerColumns = -1;
    bool m_lateColumnsTold = false;
    QString m_csvLine;
    bool m_begun = false;
    bool m_refused = false;
    bool m_problem = false;
};

}  // namespace tallowin
