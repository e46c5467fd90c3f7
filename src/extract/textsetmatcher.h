#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

#include "core/bytelinesearch.h"
#include "core/textsearch.h"

namespace tallowin {

// Finds which items of a text set occur in a line, ignoring case. Many items are found in one
// pass over the line (an Aho-Corasick automaton over the folded items); a few are searched for
// one by one, which is faster for them. When every item is ASCII and a few bytes long, lines of
// bytes go through a prefilter instead of the automaton (see matchingItemsInBytes). Built once
// for a list of items; build a new one when the list changes.
class TextSetMatcher final {
public:
    // Fastest: a few items one by one, else the prefilter when the items allow it, else the
    // automaton. Prefilter: the prefilter whenever the items allow it (else the automaton).
    enum class Method { Fastest, Automaton, EachItem, Prefilter };

    TextSetMatcher() = default;
    explicit TextSetMatcher(const QStringList& items, Method method = Method::Fastest);

    qsizetype itemCount() const { return m_itemCount; }

    // The positions of the items that occur in `line`, each once, ascending. An empty item
    // occurs in every line that is not empty. The answer stays valid until the next call.
    const std::vector<qsizetype>& matchingItems(QStringView line);

    // The same answer as matchingItems for the decoded text of `line` (UTF-8, a byte that is not
    // valid UTF-8 as its Windows-1252 character), given as its raw bytes without a line end. A
    // line goes through an automaton over bytes, decoding only its characters outside ASCII; a
    // few items are each searched for in the bytes. When every folded item is ASCII and at least
    // kShortestPrefilterItem bytes long, a hash of the bytes at sampled positions is looked up in a
    // bitset of the items' byte grams first, and a trie of the items is walked only where it
    // passes.
    const std::vector<qsizetype>& matchingItemsInBytes(QByteArrayView line);

    // Whether matchingItemsInBytes and matchingItems go through the prefilter for these items.
    bool usesPrefilter() const { return m_hasPrefilter; }

    static constexpr qsizetype kShortestPrefilterItem = 4;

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
    void nextLineStamp();
    void buildByteAutomaton(const QStringList& items);
    // The folded items in UTF-8 and the item of each; empty items are marked on every line.
    void foldItemsIntoUtf8(const QStringList& items, std::vector<QByteArray>& patterns,
                           std::vector<std::int32_t>& patternItems);
    // The byte automaton's rows, renumbered so the rows of reporting nodes come last.
    void storeByteRows(std::vector<std::int32_t> next, std::vector<std::int32_t> order,
                       const std::vector<std::vector<std::int32_t>>& ending, std::int32_t classes);
    void buildPrefilter(const QStringList& items);
    // False when the trie would be too large for a full table.
    bool buildPrefilterTrie(const std::vector<QString>& folded);
    void buildPrefilterGrams(const std::vector<QString>& folded, qsizetype shortest);
    // The characters outside ASCII that fold onto a letter of the items.
    void watchCharactersFoldingOntoItems();
    void buildPendingAutomata();
    bool needsExactPath(const unsigned char* bytes, qsizetype size) const;
    bool needsExactPath(QStringView line) const;
    // False when the trie's walks outgrew the line (long items that repeat what they start
    // with), and the line must take the automaton, whose time is linear in the line.
    template <typename Unit>
    bool prefilterLine(const Unit* units, qsizetype size);
    template <qsizetype Gram, typename Unit>
    bool prefilterLine(const Unit* units, qsizetype size);
    // Whether a node of an automaton has been reported in this line; marks it if not. A node
    // reported once had its whole chain of ending nodes reported with it.
    bool reportedBefore(std::vector<std::uint32_t>& seen, std::int32_t node);
    // Marks the items of the decoded automaton's node `ending` and of the shorter endings
    // chained after it, down to one already reported in this line.
    void markEndings(std::int32_t ending);
    bool walkByteAutomaton(const unsigned char* bytes, qsizetype size);

    qsizetype m_itemCount = 0;
    std::vector<FoldedNeedle> m_needles;         // used instead of the automaton for a few items
    std::vector<ByteLineSearch> m_byteSearches;  // the same items, searched for in bytes
    bool m_byteSearchesServe = true;             // false: one of them needs decoded text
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

    // The automaton over the folded items in UTF-8, fed a line's ASCII bytes as they are and its
    // other characters decoded, folded and in UTF-8. A full table of rows of m_byteClassCount
    // entries, each entry the start of the next node's row; the rows from m_byteFirstReporting
    // on are the nodes that end items or have a node on their failure chain that does.
    std::vector<std::int32_t> m_byteNext;
    std::array<std::uint16_t, 256> m_byteClassOf{};  // class 0 for bytes no item uses
    std::int32_t m_byteClassCount = 0;
    std::int32_t m_byteFirstReporting = 0;
    qsizetype m_byteLongestPattern = 0;           // in bytes
    std::vector<std::int32_t> m_byteFirstEnding;  // per node: itself or the next node ending items
    std::vector<std::int32_t> m_byteNextEnding;   // per node: the next node on its failure chain
    std::vector<std::int32_t> m_byteFirstItem;    // items ending at a node: [first[n], first[n+1])
    std::vector<std::int32_t> m_byteItems;
    std::vector<qsizetype> m_byteEmptyItems;
    bool m_hasByteAutomaton = false;
    bool m_bytesServeEveryLine = true;  // false: lines outside ASCII are decoded
    QString m_decoded;                  // a line that is not all ASCII, decoded

    // The prefilter: a bitset over hashes of m_prefilterGram bytes (ASCII letters lower-cased),
    // looked up every m_prefilterStride bytes; it holds the grams of every item at the offsets
    // [0, m_prefilterStride), so every occurrence covers one sampled gram. Behind it, the trie of
    // the folded items as rows of m_trieClassCount entries (the next node, or kNone).
    bool m_hasPrefilter = false;
    qsizetype m_prefilterGram = 4;
    qsizetype m_prefilterStride = 1;
    int m_prefilterHashBits = 16;
    std::vector<std::uint64_t> m_prefilterBits;
    std::array<std::uint16_t, 256> m_trieClassOf{};  // class 0 for bytes no item uses
    std::int32_t m_trieClassCount = 0;
    std::vector<std::int32_t> m_trieNext;
    std::vector<std::int32_t> m_trieFirstItem;  // items ending at a node: [first[n], first[n+1])
    std::vector<std::int32_t> m_trieItems;
    // Characters outside ASCII that fold onto an ASCII letter of some item: a line holding one
    // takes the exact path. Their UTF-8 lead bytes, and the bytes whose Windows-1252 character
    // folds so (those send any line holding them to the exact path).
    std::vector<char16_t> m_watchedUnits;  // the same characters, for decoded lines
    std::vector<unsigned char> m_watchedLeadBytes;
    std::array<bool, 256> m_watchedLead{};
    std::array<bool, 256> m_watchedLoneByte{};
    std::array<bool, 128> m_itemLetter{};

    QStringList m_pendingItems;  // the items, until the automata are built

    std::vector<std::uint32_t> m_seenInLine;          // per item: the line count when last found
    std::vector<std::uint32_t> m_nodeSeenInLine;      // per node of m_nodes, the same
    std::vector<std::uint32_t> m_byteNodeSeenInLine;  // per node of the byte automaton
    std::uint32_t m_lineStamp = 0;
    std::vector<qsizetype> m_found;
};

}  // namespace tallowin
