#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

#include "core/searchoptions.h"

namespace tallowin::testing {

// The two commands that keep lines by whether they hold a text.
enum class ContainingCommand { Containing, NotContaining };

struct CaseFile {
    QString name;
    QByteArray bytes;
};

// One expected result: the extracted text and, when the source is shown, the 1-based position
// of its file among the case's files (0 when the source is not shown).
struct CaseRow {
    int source;
    QString text;
};

// One run of "containing" or "not containing" over a few files, with the two options and the
// search options, and the rows it gives. The engine, the window and the command line are each run
// on every case.
struct ContainingCase {
    const char* name;
    ContainingCommand command;
    std::vector<CaseFile> files;
    QString searchText;
    bool removeDuplicates;
    bool showSource;
    std::vector<CaseRow> rows;
    // Match case, whole word, regular expression.
    SearchOptions search{};

    // The expected rows as "text", or "SOURCE" + separator + "text" where SOURCE is the entry
    // of `sources` for the row's file (as each front end names its files).
    QStringList rowTexts(const QStringList& sources, QStringView separator) const;
    // The file names, in order.
    QStringList fileNames() const;
};

const std::vector<ContainingCase>& ContainingCases();

void PrintTo(const ContainingCase& containingCase, std::ostream* out);

}  // namespace tallowin::testing
