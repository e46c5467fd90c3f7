#include "cli/resultoutputs.h"

#include "core/csvrecords.h"
#include "results/csvexport.h"

#include <cerrno>

#include "core/failure.h"
#include "os/filesystem.h"
#include "results/clipboardcopy.h"
#include "results/replacingfile.h"
#include "results/spreadsheetexport.h"
#include "results/textexport.h"

using namespace Qt::StringLiterals;

namespace tallowin {

// Outputs that need every row before they can write the first are filled from a table;
// otherwise each result is printed as soon as it is found.
bool ResultOutputs::collects() const {
    return !m_parts.options.saveText.isEmpty() || !m_parts.options.saveXlsx.isEmpty() ||
           !m_parts.options.saveCsv.isEmpty() || m_parts.options.clipboardFormat;
}

// Every row is checked, as every row of a run starts; so both files hold every result.
// A stop leaves each file as it was. Answers whether a stop left an output unwritten or
// cut short; an output that failed for another reason is a problem, not a stop.
bool ResultOutputs::write(bool shortOfMemory) {
    // A run stopped short of memory said so; what it kept is not written, only what it
    // printed is flushed.
    const bool writes = !m_parts.halted() && !shortOfMemory;
    bool whole = !m_parts.halted();
    if (!m_parts.options.saveText.isEmpty() && writes) {
        LongOperation operation(m_parts.services.operations());
        m_parts.services.errors().setContext(u"--save-text: "_s);
        const bool written =
            SaveAlignedText(m_results, m_parts.options.saveText, nullptr, m_parts.services.errors(),
                            m_parts.services.platform().events, &operation);
        m_parts.services.errors().setContext({});
        whole = whole && (written || !operation.stopRequested());
    }
    if (!m_parts.options.saveXlsx.isEmpty() && writes) {
        whole = saveWorkbook() && whole;
    }
    if (!m_parts.options.saveCsv.isEmpty() && writes) {
        LongOperation operation(m_parts.services.operations());
        m_parts.services.errors().setContext(u"--save-csv: "_s);
        const bool written = SaveResultsAsCsv(
            m_results, m_parts.options.saveCsv, !m_parts.options.csvNoBom, nullptr,
            m_parts.services.errors(), m_parts.services.platform().events, &operation);
        m_parts.services.errors().setContext({});
        whole = whole && (written || !operation.stopRequested());
    }
    if (m_parts.options.csv && collects() && writes) {
        whole = printCsv() && whole;
    }
    if (m_parts.options.printsResults() && m_parts.options.clipboardFormat && writes) {
        try {
            LongOperation operation(m_parts.services.operations());
            m_out.write(
                TableClipboardText(m_results, m_parts.services.platform().events, &operation));
        } catch (const OperationStopped&) {
            // Nothing of the layout is printed.
            whole = false;
        }
    }
    // A reader that went away wanted no more: that ends the run quietly, as line tools do.
    // After a stop signal nothing more is written, which is no failure either.
    if (!m_out.flush() && m_out.error() != EPIPE) {
        if (m_parts.halted()) {
            whole = false;
        } else {
            m_parts.diagnostics.problem(u"standard output: "_s + ErrnoText(m_out.error()));
            m_parts.problem = true;
        }
    }
    return whole;
}

// Written after every run, one without problems too, so that an older file never stands
// for this run; after a stop it holds the problems met so far.
void ResultOutputs::writeProblems() {
    if (m_parts.options.problemsFile.isEmpty()) {
        return;
    }
    try {
        ReplacingFile file(m_parts.options.problemsFile);
        file.open();
        file.write(m_parts.diagnostics.problems());
        file.commit();
    } catch (const std::exception& error) {
        m_parts.diagnostics.message(m_parts.options.commandName + u": --problems-file: "_s +
                                    DescribeException(error));
        m_parts.problem = true;
    }
}

// The collected results printed as --csv prints them while it streams; false when a stop
// cut it short.
bool ResultOutputs::printCsv() {
    LongOperation operation(m_parts.services.operations());
    QString text;
    AppendCsvRecord(text, CsvHeaderNames(m_results));
    m_out.write(text);
    for (qsizetype row = 0; row < m_results.size(); ++row) {
        m_parts.services.platform().events.yield();
        if (operation.stopRequested()) {
            return false;
        }
        text.clear();
        AppendCsvRow(text, m_results, row);
        m_out.write(text);
    }
    return true;
}

// False when a stop left the workbook unwritten.
bool ResultOutputs::saveWorkbook() {
    const QString context = u"--save-xlsx: "_s;
    try {
        LongOperation operation(m_parts.services.operations());
        const WorkbookSummary summary = SaveResultsWorkbook(
            m_results, m_parts.options.saveXlsx, m_parts.services.platform().events, &operation);
        for (const QString& message : WorkbookSummaryMessages(summary)) {
            m_parts.diagnostics.message(m_parts.options.commandName + u": "_s + context + message);
        }
    } catch (const OperationStopped&) {
        // The target is as it was.
        return false;
    } catch (const std::exception& error) {
        m_parts.inputProblem(context + DescribeException(error));
    }
    return true;
}

}  // namespace tallowin
