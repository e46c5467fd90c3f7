/*
 * Reads a workbook back through a separate python3 process running openpyxl, which prints every
 * cell of the first sheet as JSON. ReadWorkbookRows flattens that output into row strings and
 * checks the cell types.
 */
#include "support/workbookreader.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace tallowin::testing {

QJsonArray ReadWorkbookCells(const QString& path) {
    QProcess reader;
    // The path goes in as sys.argv[1] rather than inside the script text, so it needs no quoting.
    reader.start(u"/usr/bin/python3"_s,
                 {u"-c"_s,
                  u"import json, sys, openpyxl\n"
                  "sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                  "print(json.dumps([[[c.value, c.data_type] for c in row]\n"
                  "                  for row in sheet.iter_rows()]))\n"_s,
                  path});
    // A run longer than 60 seconds or a nonzero exit adds a non-fatal test failure and gives an
    // empty array, so ReadWorkbookRows then gives no rows.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        ADD_FAILURE() << "the workbook reader failed on " << path.toStdString() << ": "
                      << reader.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

QStringList ReadWorkbookRows(const QString& path) {
    QStringList rows;
    for (const QJsonValue& row : ReadWorkbookCells(path)) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) {
            const QJsonArray pair = cell.toArray();
            // An empty cell passes whatever its type; any other cell must have openpyxl type "s",
            // and a mismatch adds a failure while the row still goes on.
            if (!pair[0].isNull() && pair[1].toString() != u"s"_s) {
                ADD_FAILURE() << "not a text cell: "
                              << pair[0].toVariant().toString().toStdString();
            }
            cells.append(pair[0].isNull() ? u"-"_s : pair[0].toString());
        }
        rows.append(cells.join(u'|'));
    }
    return rows;
}

}  // namespace tallowin::testing
