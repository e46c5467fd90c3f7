#pragma once

#include "core/rowlist.h"

namespace tallowin {

// Notices when another command changes a list's rows, texts or columns while an export
// yields to the window system, so that an export never mixes two states of the table.
// Check marks are read as the export reaches each row and do not count as a change; rows
// appended after the watch began do.
class TableChangeWatch final {
public:
    explicit TableChangeWatch(const RowList& list)
        : m_list(list), m_changesAtStart(list.changeCount()) {}
    TableChangeWatch(const TableChangeWatch&) = delete;
    TableChangeWatch& operator=(const TableChangeWatch&) = delete;

    bool changed() const { return m_list.changeCount() != m_changesAtStart; }

private:
    const RowList& m_list;
    quint64 m_changesAtStart;
};

}  // namespace tallowin
