#pragma once

#include <QByteArray>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "extract/founditems.h"

namespace tallowin {

// The folded items of a text set in UTF-8 as an automaton over bytes, fed a line's ASCII bytes
// as they are and its other characters decoded (UTF-8, a byte that is not valid UTF-8 as its
// Windows-1252 character), folded and in UTF-8: a line of bytes is searched without being
// decoded whole.
class ByteAutomaton final {
public:
    ByteAutomaton() = default;
    explicit ByteAutomaton(const QStringList& items);

    // False when the items make a table too large: their lines are then decoded.
    bool isBuilt() const { return m_built; }

    // Marks the items found in the line's bytes into `found`, in a pass `found` has begun; false
    // when a character outside ASCII has to be decoded instead (an item holds a lone surrogate).
    bool find(const unsigned char* bytes, qsizetype size, FoundItems& found);

private:
    // The folded items in UTF-8 and the item of each; empty items are marked on every line.
    void foldItemsIntoUtf8(const QStringList& items, std::vector<QByteArray>& patterns,
                           std::vector<std::int32_t>& patternItems);
    // The rows, renumbered so the rows of reporting nodes come last.
    void storeRows(std::vector<std::int32_t> next, std::vector<std::int32_t> order,
                   const std::vector<std::vector<std::int32_t>>& ending, std::int32_t classes);

    // A full table of rows of m_classCount entries, each entry the start of the next node's
    // row; the rows from m_firstReporting on are the nodes that end items or have a node on
    // their failure chain that does.
    std::vector<std::int32_t> m_next;
    std::array<std::uint16_t, 256> m_classOf{};  // class 0 for bytes no item uses
    std::int32_t m_classCount = 0;
    std::int32_t m_firstReporting = 0;
    qsizetype m_longestPattern = 0;           // in bytes
    std::vector<std::int32_t> m_firstEnding;  // per node: itself or the next node ending items
    std::vector<std::int32_t> m_nextEnding;   // per node: the next node on its failure chain
    std::vector<std::int32_t> m_firstItem;    // items ending at a node: [first[n], first[n+1])
    std::vector<std::int32_t> m_items;
    std::vector<qsizetype> m_emptyItems;
    bool m_built = false;
    bool m_servesEveryLine = true;  // false: lines outside ASCII are decoded
    LineMarks m_reported;           // the nodes whose items were marked in this line
};

}  // namespace tallowin
