#pragma once

#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

#include "extract/founditems.h"

namespace tallowin {

// The folded items of a text set as an Aho-Corasick automaton over UTF-16 units: one pass over
// a decoded line finds every item in it, case ignored. A full table over the units the items use
// when it fits, else each node's edges as a sorted run and failure links.
class TextAutomaton final {
public:
    TextAutomaton() = default;
    explicit TextAutomaton(const QStringList& items);

    // Marks the items that occur in `line` into `found` (an empty item occurs in every line),
    // in a pass `found` has begun.
    void find(QStringView line, FoundItems& found);

private:
    struct Edge {
        char16_t unit;
        std::int32_t target;
    };
    struct Node {
        std::int32_t failure = 0;
        std::int32_t nextWithItems = -1;  // nearest node on the failure chain that ends items
        std::int32_t firstEdge = 0;       // edges of the node: m_edges[firstEdge, edgeEnd)
        std::int32_t edgeEnd = 0;
        std::int32_t firstItem = 0;  // items ending here: m_nodeItems[firstItem, itemEnd)
        std::int32_t itemEnd = 0;
    };

    void buildTrie(const QStringList& items);
    void buildFailureLinks();
    void buildDenseTable(const std::vector<std::int32_t>& breadthFirst);
    std::int32_t child(std::int32_t node, char16_t unit) const;
    std::int32_t step(std::int32_t node, char16_t unit) const;
    // Marks the items of node `ending` and of the shorter endings chained after it, down to one
    // already reported in this line.
    void markEndings(std::int32_t ending, FoundItems& found);

    qsizetype m_itemCount = 0;
    std::vector<Node> m_nodes;
    std::vector<Edge> m_edges;             // sorted by unit within each node
    std::vector<std::int32_t> m_rootNext;  // a direct table for the root, the busiest node
    std::vector<std::int32_t> m_nodeItems;
    // The automaton as a full table over the units the items use (one class each, class 0
    // for every other unit), when it fits: one lookup a unit, no failure links to follow.
    std::vector<std::uint16_t> m_classOf;
    std::vector<std::int32_t> m_dense;
    size_t m_classCount = 0;
    std::vector<std::int32_t> m_firstEnding;  // per node: itself or the next node ending items
    std::vector<qsizetype> m_emptyItems;
    LineMarks m_reported;  // the nodes whose items were marked in this line
};

}  // namespace tallowin
