#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tallowin::fuzz {

// A workbook file as a strict reader sees it, the way a spreadsheet program that refuses a
// file with one malformed part would.
struct StrictWorkbook {
    // Why the file is not a workbook such a program takes (a part that is not well-formed
    // XML 1.0, a cell that is not a text); empty when it is one.
    QString problem;
    QStringList parts;  // the names of its parts, as stored
    // The texts of the first sheet by row, then column, as spreadsheet programs read them;
    // a cell not written is empty, and so is a row without cells.
    QList<QStringList> rows;

    // The text of a cell (0-based), empty when it holds none.
    QString cell(qsizetype row, qsizetype column) const {
        return row < rows.size() && column < rows[row].size() ? rows[row][column] : QString();
    }
};

// Reads every part of the workbook at `path` with a parser that refuses anything XML 1.0 does
// not allow (a forbidden character, bytes that are not UTF-8), and the texts of its first
// sheet. Never fails: what is wrong is the result's problem.
StrictWorkbook ReadWorkbookStrictly(const QString& path);

// The text spreadsheet programs read from a cell's stored text: from left to right, each
// "_xHHHH_" (H a hexadecimal digit) is the UTF-16 unit it names.
QString DecodeStoredCellText(QStringView stored);

}  // namespace tallowin::fuzz
