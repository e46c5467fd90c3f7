#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/listviewmodel.h"

namespace tallowin::testing {

// One row of a list as a test writes it: its text, an optional sub-item, its check mark.
struct TableRow {
    QString text;
    std::optional<QString> subItem = std::nullopt;
    bool checked = true;
};

// Gives the list these column captions and rows, replacing what it had.
inline void FillList(ListViewModel& list, const QStringList& captions,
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

// The rows' own texts, in order.
inline QStringList RowTexts(const ListViewModel& list) {
    QStringList texts;
    for (qsizetype i = 0; i < list.size(); ++i) {
        texts.append(list.text(i));
    }
    return texts;
}

}  // namespace tallowin::testing
