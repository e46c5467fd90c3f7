/*
 * Sends each accepted result either to the host's table (collecting) or straight to the output
 * (printing) as plain lines or CSV. Printing goes through print, which drops duplicates under
 * --dedupe, counts what it writes and, for CSV, puts the header before the first line, or at
 * finish if no line came. The memory budgets are taken at first use, and once one runs out
 * filledMemory stays true. Problems, refusals and memory shortage only set flags, which the caller
 * reads after the run.
 */
#include "cli/clisink.h"

#include "core/csvrecords.h"
#include "core/utf8text.h"

using namespace Qt::StringLiterals;

namespace tallowin {

CliSink::CliSink(const Settings& settings, ExtractionHost& host, Platform& platform,
                 const LiveRun& run, CliErrorReporter& errors, DiagnosticOutput& diagnostics,
                 QString commandName, Utf8Output& out)
    : m_settings(settings),
      m_table(host, platform, run),
      m_errors(errors),
      m_diagnostics(diagnostics),
      m_commandName(std::move(commandName)),
      m_out(out),
      m_encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless) {}

// Only the table and the set of printed texts are emptied. The printed count, the CSV header and
// the memory flags stay, so the header is never printed twice.
void CliSink::clear() {
    if (m_settings.collect) {
        m_table.clear();
    }
    m_seen.clear();
}

void CliSink::beginInput(const QString&) {
    m_begun = true;
}

void CliSink::print(QByteArrayView utf8, const QString& path) {
    if (m_settings.dedupe) {
        // Once the set has outgrown its budget, every later result is dropped, since it can no
        // longer be checked for duplicates.
        if (m_seenFilled) {
            return;
        }
        // The budget is built from the bytes the set holds at the first result, then asked about
        // each later size.
        const auto held = qsizetype(m_seen.bytesHeld());
        if (!m_seenBudget) {
            m_seenBudget.emplace(held);
        }
        if (!m_seenBudget->allows(held)) {
            m_seenFilled = true;
            return;
        }
        // insert answers false for a text already printed; that result is skipped and not counted.
        if (!m_seen.insert(utf8)) {
            return;
        }
    }
    ++m_printed;
    if (m_settings.csv) {
        printCsvHeader();
        m_csvLine.clear();
        if (m_settings.records) {
            // This is checked only until a late column has been told, so the warning comes at most
            // once.
            if (m_columns.size() > m_headerColumns && !m_lateColumnsTold) {
                tellLateColumns(utf8);
            }
            // A record is written as CSV already; an empty one as one empty field, since
            // readers skip an empty line.
            m_out.writeUtf8(utf8.isEmpty() && !m_settings.source ? QByteArrayView("\"\"") : utf8);
            if (!m_settings.source) {
                m_out.writeUtf8("\r\n");
                return;
            }
            // With --source the record is followed by a comma and the path, so an empty record
            // still makes the non-empty line ",path".
            m_csvLine += u',';
            AppendCsvField(m_csvLine, path);
        } else {
            if (m_settings.source) {
                AppendCsvField(m_csvLine, path);
                m_csvLine += u',';
            }
            AppendCsvField(m_csvLine, TextOfUtf8(utf8));
            if (m_csvLine.isEmpty()) {
                m_csvLine += u"\"\""_s;  // one empty field, not an empty line readers skip
            }
        }
        m_csvLine += u"\r\n"_s;
        m_out.write(m_csvLine);
        return;
    }
    if (m_settings.source) {
        m_out.write(path);
        m_out.write('\t');
    }
    m_out.writeUtf8(utf8);
    m_out.write(m_settings.terminator);
}

void CliSink::printCsvHeader() {
    // m_headerColumns stays -1 until the header is written, so the header goes out once per sink.
    if (m_headerColumns >= 0) {
        return;
    }
    QStringList names;
    if (m_settings.records) {
        names = m_columns;
        if (m_settings.source) {
            names.append(kCsvSourceHeader);
        }
    } else {
        if (m_settings.source) {
            names.append(kCsvSourceHeader);
        }
        names.append(kCsvResultsHeader);
    }
    // Example: columns a and b with --source give a header of a, b and the source name, and
    // m_headerColumns becomes 2.
    m_headerColumns = m_columns.size();
    QString line;
    AppendCsvRecord(line, names);
    m_out.write(line);
}

void CliSink::recordColumns(const QStringList& names) {
    if (m_settings.collect) {
        m_table.recordColumns(names);
        return;
    }
    // The header may already be printed; tellLateColumns later compares each record's field count
    // with it.
    m_columns = names;
}

void CliSink::tellLateColumns(QByteArrayView record) {
    // Example: the header named 2 columns and then a third column was told. The record x,y is not
    // reported, while x,y,z names the third column.
    if (m_headerColumns < 0 || SplitCsvFields(TextOfUtf8(record), u',').size() <= m_headerColumns) {
        return;
    }
    m_lateColumnsTold = true;
    m_diagnostics.message(m_commandName + u": the CSV header was printed before the column \""_s +
                          m_columns[m_headerColumns] +
                          u"\" appeared: its fields follow the header's columns without a "
                          u"name. --save-csv writes a header with every column."_s);
    m_problem = true;
}

void CliSink::finish() {
    // A refused run or a failed output gets no header, and a collecting run never prints here.
    if (m_settings.csv && !m_settings.collect && !m_refused && !m_out.failed()) {
        printCsvHeader();
    }
}

void CliSink::result(QStringView text, const QString& path) {
    if (m_settings.collect) {
        m_table.result(text, path);
        return;
    }
    // requiredSpace is an upper bound. The buffer is cut back to the bytes actually written and
    // reused for every result.
    m_scratch.resize(m_encoder.requiredSpace(text.size()));
    char* end = m_encoder.appendToBuffer(m_scratch.data(), text);
    m_scratch.resize(end - m_scratch.data());
    print(m_scratch, path);
}

void CliSink::result(QByteArrayView validUtf8, const QString& path) {
    if (m_settings.collect) {
        m_table.result(validUtf8, path);
        return;
    }
    print(validUtf8, path);
}

void CliSink::problem(const QString& description, const QString& location, int line) {
    m_errors.report(description, location, line);
    // Problems told before the first beginInput leave m_problem unset only when the settings mark
    // them as notes.
    if (m_begun || !m_settings.earlyProblemsAreNotes) {
        m_problem = true;
    }
}

bool CliSink::roomFor(qsizetype bytes) {
    if (m_settings.collect) {
        return m_table.roomFor(bytes);
    }
    // Once any budget has run out, every later request is refused.
    if (filledMemory()) {
        return false;
    }
    // A printed result is held only while it is printed, beside the set of printed texts.
    const auto held = qsizetype(m_seen.bytesHeld()) + bytes;
    if (!m_lineBudget) {
        m_lineBudget.emplace(0);
    }
    // The answer is kept in m_lineFilled, so a refusal also makes filledMemory and stopped true.
    m_lineFilled = !m_lineBudget->allows(held);
    return !m_lineFilled;
}

qsizetype CliSink::resultsKept() const {
    return m_settings.collect ? m_table.resultsKept() : m_printed;
}

QString CliSink::memoryAdvice() const {
    if (m_settings.collect) {
        return u"Nothing was saved. Narrow the command, or let the results be printed instead: "
               u"printed results stream."_s;
    }
    if (m_settings.dedupe) {
        return u"Narrow the command, or leave out --dedupe: without it the results stream."_s;
    }
    return u"Narrow the command."_s;
}

void CliSink::tellMemoryFilled(const QString& message) {
    m_diagnostics.message(m_commandName + u": "_s + message);
    m_shortOfMemory = true;
    m_problem = true;
}

void CliSink::refusal(const QString& message) {
    m_diagnostics.message(m_commandName + u": "_s + message);
    // finish reads this flag and prints no CSV header after a refusal.
    m_refused = true;
}

}  // namespace tallowin
