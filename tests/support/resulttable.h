#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/csvrecords.h"
#include "core/rowlist.h"

namespace tallowin::testing {

// One row of a list as a test writes it: its text, an optional sub-item, its check mark.
struct TableRow {
    QString text;
    std::optional<QString> subItem = std::nullopt;
    bool checked = true;
};

// Gives the list these column captions and rows, replacing what it had.
inline void FillList(RowList& list, const QStringList& captions,
                     const std::vector<TableRow>& rows) {
    list.clearRows();
    list.clearColumns();
    for (const QString& caption : captions) {
        list.appendColumn(caption, 1000);
    }
    for (const TableRow& row : rows) {
        if (row.subItem) {
            list.appendRow(row.text, *row.subItem);
        } else {
            list.appendRow(row.text);
        }
        if (!row.checked) {
            list.setChecked(list.size() - 1, false);
        }
    }
}

// One row of a table of records as a test writes it: its fields, its source filename (used
// when the table shows sources), its check mark.
struct RecordRow {
    QStringList fields;
    QString source = QStringLiteral("/data/a.csv");
    bool checked = true;
};

// Gives the list the records layout: a field column for each name, then the source filename
// column when `withSource`, and the rows as a run appends them (each record written as CSV).
inline void FillRecords(RowList& list, const QStringList& fieldNames, bool withSource,
                        const std::vector<RecordRow>& rows) {
    list.clearRows();
    list.beginRecordColumns(withSource, QStringLiteral("Source Filename"), 1000);
    for (const QString& name : fieldNames) {
        list.addFieldColumn(name, 1000);
    }
    for (const RecordRow& row : rows) {
        QString record;
        AppendCsvRecord(record, row.fields);
        record.chop(2);  // the line end
        list.appendResult(record, withSource ? &row.source : nullptr, false);
        if (!row.checked) {
            list.setChecked(list.size() - 1, false);
        }
    }
}

// How RowTexts writes a row.
enum class RowForm {
    Text,            // the row's own text (the source path in the two-column layout)
    ResultText,      // the extracted text, whichever layout the table shows
    TextAndSubItem,  // "text|sub-item", or "text" for a row without one
    CheckAndText,    // "text", or "-text" for a row whose check mark is off
};

// The rows of a list as texts, in order: the one way tests turn rows into texts.
inline QStringList RowTexts(const RowList& list, RowForm form = RowForm::Text) {
    QStringList texts;
    texts.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ListRow& row = list.row(i);
        switch (form) {
            case RowForm::Text:
                texts.append(row.text);
                break;
            case RowForm::ResultText:
                texts.append(row.resultText());
                break;
            case RowForm::TextAndSubItem:
                texts.append(row.hasSubItem ? row.text + u'|' + row.subItem : row.text);
                break;
            case RowForm::CheckAndText:
                texts.append((list.isChecked(i) ? QString() : QStringLiteral("-")) + row.text);
                break;
        }
    }
    return texts;
}

}  // namespace tallowin::testing
