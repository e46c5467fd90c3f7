#pragma once

#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

#include "core/casefold.h"

namespace tallowin {

// Finds which items of a text set occur in a line, ignoring case. Many items are found in one
// pass over the line (an Aho-Corasick automaton over the folded items); a few are searched for
// one by one, which is faster for them. Built once for a list of items; build a new one when
// the list changes.
class TextSetMatcher final {
public:
    enum class Method { Fastest, Automaton, EachItem };

    TextSetMatcher() = default;
    explicit TextSetMatcher(const QStringList& items, Method method = Method::Fastest);

    qsizetype itemCount() const { return m_itemCount; }

    // The positions of the items that occur in `line`, each once, ascending. An empty item
    // occurs in every line that is not empty. The answer stays valid until the next call.
    const std::vector<qsizetype>& matchingItems(QStringView line);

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

    void buildAutomaton(const QStringList& items);
    void buildDenseTable(const std::vector<std::int32_t>& breadthFirst);
    std::int32_t child(std::int32_t node, char16_t unit) const;
    std::int32_t step(std::int32_t node, char16_t unit) const;
    void mark(qsizetype item);

    qsizetype m_itemCount = 0;
    std::vector<FoldedNeedle> m_needles;  // used instead of the automaton for a few items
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

    std::vector<std::uint32_t> m_seenInLine;  // per item: the line count when last found
    std::uint32_t m_lineStamp = 0;
    std::vector<qsizetype> m_found;
};

}  // namespace tallowin
