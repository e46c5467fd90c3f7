#pragma once

#include <QString>
#include <functional>
#include <utility>

#include "core/rowlist.h"

namespace tallowin {

// Tells when the text of a list's first row changes (the list filled from empty, emptied, its
// first row removed, replaced or moved by a sort), at once, not when the view catches up.
// Rows appended after the first leave it alone and cost nothing. Removed before the list goes.
class FirstRowWatch final : private RowListObserver {
public:
    FirstRowWatch(RowList& list, std::function<void()> changed)
        : m_list(list), m_changed(std::move(changed)) {
        m_list.addObserver(this);
    }
    ~FirstRowWatch() { m_list.removeObserver(this); }
    FirstRowWatch(const FirstRowWatch&) = delete;
    FirstRowWatch& operator=(const FirstRowWatch&) = delete;

    // The first row's text, or an empty text for an empty list.
    QString firstRow() const { return m_list.isEmpty() ? QString() : m_list.text(0); }

private:
    void check() {
        QString first = firstRow();
        if (first != m_first) {
            m_first = std::move(first);
            m_changed();
        }
    }
    // An append reaches an observer only after the list was emptied, reset or brought up to
    // date: each time the list fills from empty, it is told.
    void rowsAppended() override { check(); }
    void removedRows(qsizetype /*first*/, qsizetype /*last*/) override { check(); }
    void resetDone() override { check(); }
    void reordered() override { check(); }
    void cellsChanged(qsizetype first, qsizetype /*last*/, bool checkMarksOnly) override {
        if (first == 0 && !checkMarksOnly) {
            check();
        }
    }

    RowList& m_list;
    std::function<void()> m_changed;
    QString m_first;
};

}  // namespace tallowin
