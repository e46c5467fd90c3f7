#pragma once

#include "cli/clirunparts.h"
#include "cli/utf8output.h"
#include "core/rowlist.h"

namespace tallowin {

// The files and the layout a run writes once it has every result: --save-text, --save-xlsx,
// the clipboard layout on standard output, and the problems file.
class ResultOutputs final {
public:
    ResultOutputs(CliRunParts& parts, Utf8Output& out, RowList& results)
        : m_parts(parts), m_out(out), m_results(results) {}

    // Outputs that need every row before they can write the first are filled from a table;
    // otherwise each result is printed as soon as it is found.
    bool collects() const;
    // Every row is checked, as every row of a run starts; so both files hold every result. A
    // stop leaves each file as it was; a run that ran short of memory writes none. Answers
    // whether a stop left an output unwritten or cut short; an output that failed for another
    // reason is a problem, not a stop.
    bool write(bool shortOfMemory);
    // Written after every run, one without problems too, so that an older file never stands
    // for this run; after a stop it holds the problems met so far.
    void writeProblems();

private:
    // False when a stop left the workbook unwritten.
    bool saveWorkbook();
    bool printCsv();

    CliRunParts& m_parts;
    Utf8Output& m_out;
    RowList& m_results;
};

}  // namespace tallowin
