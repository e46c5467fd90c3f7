#pragma once

#include <QList>
#include <QMetaObject>

#include "core/listviewmodel.h"

namespace tallowin {

// Notices when another command changes a list's rows, texts or columns while an export
// yields to the window system, so that an export never mixes two states of the table.
// Check marks are read as the export reaches each row and do not count as a change, and
// neither does the publishing of rows that were appended before the watch began.
class TableChangeWatch final {
public:
    explicit TableChangeWatch(const ListViewModel& list);
    ~TableChangeWatch();
    TableChangeWatch(const TableChangeWatch&) = delete;
    TableChangeWatch& operator=(const TableChangeWatch&) = delete;

    bool changed() const { return m_changed; }

private:
    void markChanged() { m_changed = true; }

    qsizetype m_rowsAtStart;
    bool m_changed = false;
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace tallowin
