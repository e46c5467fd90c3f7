#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace tallowin::testing {

// The rows of a workbook's first sheet as an independent reader (openpyxl under
// /usr/bin/python3) sees them: each row as its cells joined by "|", an empty cell as "-".
// A cell that is not a text (a formula, a number) is a test failure.
QStringList ReadWorkbookRows(const QString& path);

// Every cell of the first sheet as a [value, openpyxl data type] pair, row by row; empty
// (and a test failure) when the reader fails.
QJsonArray ReadWorkbookCells(const QString& path);

}  // namespace tallowin::testing
