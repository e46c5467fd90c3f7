/*
 * Finds which items of a list occur in a line, ignoring case, with an Aho-Corasick automaton over
 * case-folded UTF-16 units. The constructor builds a trie of the folded items, then failure links
 * and chains of item-ending nodes breadth-first. When it fits within kMostDenseEntries, it also
 * builds a dense table with a row per node and a column per unit class. find walks the line
 * through the dense table when there is one, or through step otherwise, and marks the items ending
 * at each unit. m_reported keeps a node's items from being marked twice in one line, and items
 * that fold to empty are marked for every line.
 */
#include "extract/textautomaton.h"

#include <algorithm>
#include <deque>

#include "core/casefold.h"

namespace tallowin {

using textset::kMostDenseEntries;
using textset::kNone;
using textset::kRoot;

namespace {

constexpr size_t kUnitCount = 0x10000;

inline char16_t FoldedAt(QStringView text, qsizetype index) {
    const char16_t unit = text.utf16()[index];
    if (unit < 128) {
        return FoldAscii(unit);
    }
    return FoldedUnitAt(text, index);
}

}  // namespace

TextAutomaton::TextAutomaton(const QStringList& items) : m_itemCount(items.size()) {
    buildTrie(items);
    buildFailureLinks();
}

void TextAutomaton::buildTrie(const QStringList& items) {
    // The trie, with the root's edges in a direct table and every other node's in a list.
    m_rootNext.assign(kUnitCount, kNone);
    // Node 0 is the root; edges and endingItems grow together, so a node's number indexes both.
    std::vector<std::vector<Edge>> edges(1);
    std::vector<std::vector<std::int32_t>> endingItems(1);
    for (qsizetype k = 0; k < items.size(); ++k) {
        const QString folded = FoldCase(items[k]);
        if (folded.isEmpty()) {
            // An empty folded item gets no node, and find marks it on every line.
            m_emptyItems.push_back(k);
            continue;
        }
        std::int32_t node = kRoot;
        for (qsizetype i = 0; i < folded.size(); ++i) {
            const char16_t unit = folded.utf16()[i];
            std::int32_t next = kNone;
            if (node == kRoot) {
                next = m_rootNext[unit];
            } else {
                for (const Edge& edge : edges[size_t(node)]) {
                    if (edge.unit == unit) {
                        next = edge.target;
                        break;
                    }
                }
            }
            if (next == kNone) {
                // Example: a first item "ab" makes nodes 1 and 2, sets m_rootNext['a'] to 1 and
                // gives node 1 the edge {'b', 2}.
                next = std::int32_t(edges.size());
                edges.emplace_back();
                endingItems.emplace_back();
                if (node == kRoot) {
                    m_rootNext[unit] = next;
                } else {
                    edges[size_t(node)].push_back({unit, next});
                }
            }
            node = next;
        }
        // Items equal after folding end at the same node and are marked together.
        endingItems[size_t(node)].push_back(std::int32_t(k));
    }

    // Flatten the lists so a lookup touches one sorted run of edges.
    m_nodes.resize(edges.size());
    m_reported.resize(edges.size());
    for (size_t node = 0; node < edges.size(); ++node) {
        std::vector<Edge>& own = edges[node];
        // Sorted edges let child find a unit by binary search.
        std::sort(own.begin(), own.end(),
                  [](const Edge& a, const Edge& b) { return a.unit < b.unit; });
        m_nodes[node].firstEdge = std::int32_t(m_edges.size());
        m_edges.insert(m_edges.end(), own.begin(), own.end());
        m_nodes[node].edgeEnd = std::int32_t(m_edges.size());
        m_nodes[node].firstItem = std::int32_t(m_nodeItems.size());
        m_nodeItems.insert(m_nodeItems.end(), endingItems[node].begin(), endingItems[node].end());
        m_nodes[node].itemEnd = std::int32_t(m_nodeItems.size());
    }
}

void TextAutomaton::buildFailureLinks() {
    // Breadth-first, so a node's failure is settled before its children.
    std::deque<std::int32_t> queue;
    for (size_t unit = 0; unit < kUnitCount; ++unit) {
        if (m_rootNext[unit] != kNone) {
            queue.push_back(m_rootNext[unit]);
        }
    }
    std::vector<std::int32_t> breadthFirst{kRoot};
    while (!queue.empty()) {
        const std::int32_t node = queue.front();
        queue.pop_front();
        breadthFirst.push_back(node);
        for (std::int32_t e = m_nodes[size_t(node)].firstEdge; e < m_nodes[size_t(node)].edgeEnd;
             ++e) {
            const Edge edge = m_edges[size_t(e)];
            Node& target = m_nodes[size_t(edge.target)];
            // A child's failure is where the parent's failure goes on the same unit; step falls
            // back along failures, down to the root.
            target.failure = step(m_nodes[size_t(node)].failure, edge.unit);
            const Node& failure = m_nodes[size_t(target.failure)];
            // nextWithItems is the nearest node on the failure chain that ends items, so
            // markEndings skips nodes that end none.
            target.nextWithItems =
                failure.itemEnd > failure.firstItem ? target.failure : failure.nextWithItems;
            queue.push_back(edge.target);
        }
    }
    buildDenseTable(breadthFirst);
}

void TextAutomaton::buildDenseTable(const std::vector<std::int32_t>& breadthFirst) {
    // Class 0 is every unit on no edge, and each distinct edge unit gets its own class, so the
    // table needs one column per class instead of 65536.
    m_classOf.assign(kUnitCount, 0);
    std::vector<char16_t> unitOfClass{0};
    auto classify = [&](char16_t unit) {
        if (m_classOf[unit] == 0) {
            m_classOf[unit] = std::uint16_t(unitOfClass.size());
            unitOfClass.push_back(unit);
        }
    };
    for (size_t unit = 0; unit < kUnitCount; ++unit) {
        if (m_rootNext[unit] != kNone) {
            classify(char16_t(unit));
        }
    }
    for (const Edge& edge : m_edges) {
        classify(edge.unit);
    }
    m_classCount = unitOfClass.size();
    // When the classes outgrow uint16 or nodes times classes outgrow kMostDenseEntries, m_dense
    // stays empty and find falls back to step.
    if (m_classCount > 0xFFFF || m_nodes.size() * m_classCount > kMostDenseEntries) {
        m_classOf.clear();
        return;
    }
    // Column 0 is never written, so a unit no item contains sends every node back to the root.
    m_dense.assign(m_nodes.size() * m_classCount, kRoot);
    m_firstEnding.assign(m_nodes.size(), kNone);
    // Breadth-first, so the row of a node's failure is complete before the node's own.
    for (const std::int32_t node : breadthFirst) {
        const Node& here = m_nodes[size_t(node)];
        const size_t row = size_t(node) * m_classCount;
        const size_t failureRow = size_t(here.failure) * m_classCount;
        for (size_t c = 1; c < m_classCount; ++c) {
            const std::int32_t next = child(node, unitOfClass[c]);
            // A missing edge copies the entry from the failure's row, which is already filled
            // because the failure lies nearer the root; the root's missing edges stay at the root.
            m_dense[row + c] =
                next != kNone ? next : (node == kRoot ? kRoot : m_dense[failureRow + c]);
        }
        // The node itself when it ends items, else the first such node on its failure chain.
        m_firstEnding[size_t(node)] = here.itemEnd > here.firstItem ? node : here.nextWithItems;
    }
}

std::int32_t TextAutomaton::child(std::int32_t node, char16_t unit) const {
    if (node == kRoot) {
        return m_rootNext[unit];
    }
    const auto first = m_edges.begin() + m_nodes[size_t(node)].firstEdge;
    const auto last = m_edges.begin() + m_nodes[size_t(node)].edgeEnd;
    const auto found =
        std::lower_bound(first, last, unit, [](const Edge& e, char16_t u) { return e.unit < u; });
    return found != last && found->unit == unit ? found->target : kNone;
}

std::int32_t TextAutomaton::step(std::int32_t node, char16_t unit) const {
    for (;;) {
        const std::int32_t next = child(node, unit);
        if (next != kNone) {
            return next;
        }
        if (node == kRoot) {
            return kRoot;
        }
        node = m_nodes[size_t(node)].failure;
    }
}

void TextAutomaton::markEndings(std::int32_t ending, FoundItems& found) {
    // The walk stops at a node already met in this line, because that node's chain was marked when
    // it was first met.
    for (; ending != kNone && !m_reported.metBefore(size_t(ending));
         ending = m_nodes[size_t(ending)].nextWithItems) {
        const Node& end = m_nodes[size_t(ending)];
        for (std::int32_t k = end.firstItem; k < end.itemEnd; ++k) {
            found.mark(m_nodeItems[size_t(k)]);
        }
    }
}

void TextAutomaton::find(QStringView line, FoundItems& found) {
    // Begins a new line for m_reported, so nodes met on the previous line count again.
    m_reported.nextLine();
    for (qsizetype item : m_emptyItems) {
        found.mark(item);
    }
    if (!m_dense.empty()) {
        const std::int32_t* dense = m_dense.data();
        const std::uint16_t* classOf = m_classOf.data();
        std::int32_t node = kRoot;
        for (qsizetype i = 0; i < line.size(); ++i) {
            // One lookup per unit: the node's row, at the column of the folded unit's class.
            node = dense[size_t(node) * m_classCount + classOf[FoldedAt(line, i)]];
            markEndings(m_firstEnding[size_t(node)], found);
        }
    } else if (m_nodes.size() > 1) {
        std::int32_t node = kRoot;
        for (qsizetype i = 0; i < line.size(); ++i) {
            node = step(node, FoldedAt(line, i));
            const Node& here = m_nodes[size_t(node)];
            markEndings(here.itemEnd > here.firstItem ? node : here.nextWithItems, found);
            // Only this walk stops early once every item has been found; the dense walk reads the
            // whole line.
            if (found.size() == m_itemCount) {
                break;  // every item has been found; the rest of the line cannot add one
            }
        }
    }
}

}  // namespace tallowin
