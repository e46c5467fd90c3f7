#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tallowin {

// Which entries (items of a text set, nodes of an automaton) were met in the current line, so
// each is reported once a line. Moving on to the next line costs one increment, not a clearing.
class LineMarks final {
public:
    void resize(size_t entries) { m_metInLine.assign(entries, 0); }

    void nextLine() {
        if (++m_line == 0) {
            std::fill(m_metInLine.begin(), m_metInLine.end(), 0);
            m_line = 1;
        }
    }

    // Whether `entry` was met before in this line; marks it met if not.
    bool metBefore(size_t entry) {
        if (m_metInLine[entry] == m_line) {
            return true;
        }
        m_metInLine[entry] = m_line;
        return false;
    }

private:
    std::vector<std::uint32_t> m_metInLine;  // per entry: the line it was last met in
    std::uint32_t m_line = 0;
};

// The items of a text set that one pass of a matcher found in a line, each once.
class FoundItems final {
public:
    FoundItems() = default;
    explicit FoundItems(qsizetype itemCount) { m_marks.resize(size_t(itemCount)); }

    // Forgets what was found, keeping the marks (for a matcher that finds each item once).
    void clear() { m_found.clear(); }
    // Forgets what was found, for a pass of a matcher that may find an item more than once.
    void startPass() {
        m_found.clear();
        m_marks.nextLine();
    }
    // An item found by a pass begun with startPass().
    void mark(qsizetype item) {
        if (!m_marks.metBefore(size_t(item))) {
            m_found.push_back(item);
        }
    }
    // An item found by a matcher that finds each item once.
    void add(qsizetype item) { m_found.push_back(item); }

    qsizetype size() const { return qsizetype(m_found.size()); }
    const std::vector<qsizetype>& items() const { return m_found; }
    // Ascending. Most lines hold no item or one: they cost a test, not a call.
    const std::vector<qsizetype>& sorted() {
        if (m_found.size() > 1) {
            sort();
        }
        return m_found;
    }

private:
    void sort();

    LineMarks m_marks;
    std::vector<qsizetype> m_found;
};

// The shared shape of the text-set automata: node numbers, and how large a full table may grow.
namespace textset {
constexpr std::int32_t kRoot = 0;
constexpr std::int32_t kNone = -1;
// A full table is used while it takes at most this many entries (64 MiB).
constexpr size_t kMostDenseEntries = size_t(16) * 1024 * 1024;
}  // namespace textset

}  // namespace tallowin
