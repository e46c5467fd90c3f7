/*
 * Ties the watch to the list model's signals so that row removals and moves, resets, layout,
 * column and header changes, and text edits call markChanged. Check-mark edits and insertions
 * ending below the starting row count do not. The destructor cuts every connection, since the
 * lambdas capture this.
 */
#include "results/tablechangewatch.h"

namespace tallowin {

TableChangeWatch::TableChangeWatch(const ListViewModel& list) : m_rowsAtStart(list.size()) {
    auto changed = [this] { markChanged(); };
    m_connections = {
        QObject::connect(&list, &QAbstractItemModel::rowsRemoved, changed),
        QObject::connect(&list, &QAbstractItemModel::rowsMoved, changed),
        QObject::connect(&list, &QAbstractItemModel::modelReset, changed),
        QObject::connect(&list, &QAbstractItemModel::layoutChanged, changed),
        QObject::connect(&list, &QAbstractItemModel::columnsInserted, changed),
        QObject::connect(&list, &QAbstractItemModel::columnsRemoved, changed),
        QObject::connect(&list, &QAbstractItemModel::headerDataChanged, changed),
        QObject::connect(&list, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int, int last) {
                             // Only an insertion reaching the starting row count counts: with 5
                             // rows at start, appending rows 5 and 6 gives last = 6 and marks a
                             // change, while an insertion ending at index 3 does not.
                             if (last >= m_rowsAtStart) {
                                 markChanged();
                             }
                         }),
        QObject::connect(&list, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                             // A change naming only the check-state role is ignored; an empty
                             // roles list or any other role counts.
                             if (roles != QList<int>{Qt::CheckStateRole}) {
                                 markChanged();
                             }
                         }),
    };
}

TableChangeWatch::~TableChangeWatch() {
    for (const QMetaObject::Connection& connection : m_connections) {
        QObject::disconnect(connection);
    }
}

}  // namespace tallowin
