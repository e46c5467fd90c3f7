/*
 * Writes each table row as its text, then a TAB and the sub-item when the row has one, then the
 * terminator.
 */
#include "cli/resultprinter.h"

namespace tallowin {

void PrintResults(const ListViewModel& table, char terminator, Utf8Output& out) {
    const qsizetype count = table.size();
    for (qsizetype i = 0; i < count; ++i) {
        const ListRow& row = table.row(i);
        out.write(row.text);
        if (row.hasSubItem) {
            out.write('\t');
            out.write(row.subItem);
        }
        out.write(terminator);
    }
}

}  // namespace tallowin
