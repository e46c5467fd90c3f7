#include "extract/textsetmatcher.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/bytelinesearch.h"
#include "core/casefold.h"
#include "core/textdecoding.h"

namespace tallowin {

namespace {

constexpr std::int32_t kRoot = 0;
constexpr std::int32_t kNone = -1;
constexpr size_t kUnitCount = 0x10000;
// Up to this many items, searching for each on its own beats one pass of the automaton.
constexpr qsizetype kMostItemsSearchedOneByOne = 8;
// The full table is used while it takes at most this many entries (64 MiB).
constexpr size_t kMostDenseEntries = size_t(16) * 1024 * 1024;
// A line is walked in two halves side by side from this many bytes beyond twice the longest
// item.
constexpr qsizetype kLeastSplitLine = 32;
// The trie steps the prefilter may take in a line, beyond this many for each of its bytes and a
// few to start with, before the line goes to the automaton instead: ordinary items take far
// fewer, long items that repeat what they start with (aaaa…ab in a run of a) take up to their
// length at every byte.
constexpr qsizetype kMostTrieStepsPerByte = 8;
constexpr qsizetype kTrieStepsToStart = 4096;

// The prefilter's bitset holds two bits for each gram (a Bloom filter of two hashes), with
// at least kPrefilterBitsPerGram bits a gram, so that few grams pass that are not an item's,
// from 2^16 bits (in the first level of cache) up to 2^22. A gram is 8 bytes when every item is
// that long, else 4; one is looked up every min(shortest item - gram + 1, kMostPrefilterStride)
// bytes, and every fewer bytes when the items are so many that the grams would crowd the bitset.
constexpr int kLeastPrefilterHashBits = 16;
constexpr int kMostPrefilterHashBits = 22;
constexpr qsizetype kPrefilterBitsPerGram = 64;
constexpr qsizetype kMostPrefilterStride = 32;
constexpr qsizetype kLongGram = 8;

// The gram of 4 bytes at `p`, with ASCII letters of either case alike (as is every byte and the
// one with bit 5 set, which only lets a few more grams through to the trie).
inline std::uint64_t Gram4(const unsigned char* p) {
    std::uint32_t gram;
    std::memcpy(&gram, p, sizeof gram);
    return gram | 0x20202020u;
}
// The same for four UTF-16 units, of which the low bytes make the gram (a unit outside ASCII
// never matches, so it may stand for any byte).
inline std::uint64_t Gram4(const char16_t* p) {
    std::uint64_t units;
    std::memcpy(&units, p, sizeof units);
    units &= 0x00FF00FF00FF00FFu;
    units = (units | units >> 8) & 0x0000FFFF0000FFFFu;
    units = (units | units >> 16) & 0xFFFFFFFFu;
    return units | 0x20202020u;
}
template <qsizetype Length, typename Unit>
inline std::uint64_t GramAt(const Unit* p) {
    static_assert(Length == 4 || Length == kLongGram);
    if constexpr (Length == 4) {
        return Gram4(p);
    } else {
        return Gram4(p) | Gram4(p + 4) << 32;
    }
}

// Both hashes of a gram, in one product.
inline std::uint64_t GramHashes(std::uint64_t gram) {
    return gram * 0x9E3779B97F4A7C15u;
}
inline std::uint32_t FirstHash(std::uint64_t hashes, int bits) {
    return std::uint32_t(hashes >> (64 - bits));
}
inline std::uint32_t SecondHash(std::uint64_t hashes, int bits) {
    return std::uint32_t(hashes >> (64 - 2 * bits)) & ((std::uint32_t(1) << bits) - 1);
}

// The class of a unit of the line in the trie: units outside ASCII have class 0 (no edge), as
// the prefilter serves only lines where none of them folds onto a letter of an item.
inline std::uint16_t ClassOf(const std::uint16_t* classOf, unsigned char byte) {
    return classOf[byte];
}
inline std::uint16_t ClassOf(const std::uint16_t* classOf, char16_t unit) {
    return unit < 128 ? classOf[unit] : 0;
}

inline char16_t FoldedAt(QStringView text, qsizetype index) {
    const char16_t unit = text.utf16()[index];
    if (unit < 128) {
        return FoldAscii(unit);
    }
    return FoldedUnitAt(text, index);
}

}  // namespace

TextSetMatcher::TextSetMatcher(const QStringList& items, Method method)
    : m_itemCount(items.size()) {
    m_seenInLine.assign(size_t(items.size()), 0);
    if (method == Method::Prefilter ||
        (method == Method::Fastest && items.size() > kMostItemsSearchedOneByOne)) {
        buildPrefilter(items);
        if (m_hasPrefilter) {
            // The automata serve only lines where a character outside ASCII folds onto a letter
            // of an item: built for the first such line.
            m_pendingItems = items;
            return;
        }
    }
    buildByteAutomaton(items);
    const bool oneByOne = method == Method::EachItem ||
                          (method == Method::Fastest && items.size() <= kMostItemsSearchedOneByOne);
    if (oneByOne) {
        m_needles.reserve(size_t(items.size()));
        for (const QString& item : items) {
            m_needles.emplace_back(item);
            m_byteSearches.emplace_back(item);
            m_byteSearchesServe = m_byteSearchesServe && m_byteSearches.back().searchesBytes();
        }
    } else {
        buildAutomaton(items);
    }
}

void TextSetMatcher::buildPendingAutomata() {
    const QStringList items = std::exchange(m_pendingItems, {});
    buildByteAutomaton(items);
    buildAutomaton(items);
}

void TextSetMatcher::buildAutomaton(const QStringList& items) {
    // The trie, with the root's edges in a direct table and every other node's in a list.
    m_rootNext.assign(kUnitCount, kNone);
    std::vector<std::vector<Edge>> edges(1);
    std::vector<std::vector<std::int32_t>> endingItems(1);
    for (qsizetype k = 0; k < items.size(); ++k) {
        const QString folded = FoldCase(items[k]);
        if (folded.isEmpty()) {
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
        endingItems[size_t(node)].push_back(std::int32_t(k));
    }

    // Flatten the lists so a lookup touches one sorted run of edges.
    m_nodes.resize(edges.size());
    m_nodeSeenInLine.assign(edges.size(), 0);
    for (size_t node = 0; node < edges.size(); ++node) {
        std::vector<Edge>& own = edges[node];
        std::sort(own.begin(), own.end(),
                  [](const Edge& a, const Edge& b) { return a.unit < b.unit; });
        m_nodes[node].firstEdge = std::int32_t(m_edges.size());
        m_edges.insert(m_edges.end(), own.begin(), own.end());
        m_nodes[node].edgeEnd = std::int32_t(m_edges.size());
        m_nodes[node].firstItem = std::int32_t(m_nodeItems.size());
        m_nodeItems.insert(m_nodeItems.end(), endingItems[node].begin(), endingItems[node].end());
        m_nodes[node].itemEnd = std::int32_t(m_nodeItems.size());
    }

    // Failure links in breadth-first order, so a node's failure is settled before its children.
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
            target.failure = step(m_nodes[size_t(node)].failure, edge.unit);
            const Node& failure = m_nodes[size_t(target.failure)];
            target.nextWithItems =
                failure.itemEnd > failure.firstItem ? target.failure : failure.nextWithItems;
            queue.push_back(edge.target);
        }
    }
    buildDenseTable(breadthFirst);
}

void TextSetMatcher::buildDenseTable(const std::vector<std::int32_t>& breadthFirst) {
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
    if (m_classCount > 0xFFFF || m_nodes.size() * m_classCount > kMostDenseEntries) {
        m_classOf.clear();
        return;
    }
    m_dense.assign(m_nodes.size() * m_classCount, kRoot);
    m_firstEnding.assign(m_nodes.size(), kNone);
    // Breadth-first, so the row of a node's failure is complete before the node's own.
    for (const std::int32_t node : breadthFirst) {
        const Node& here = m_nodes[size_t(node)];
        const size_t row = size_t(node) * m_classCount;
        const size_t failureRow = size_t(here.failure) * m_classCount;
        for (size_t c = 1; c < m_classCount; ++c) {
            const std::int32_t next = child(node, unitOfClass[c]);
            m_dense[row + c] =
                next != kNone ? next : (node == kRoot ? kRoot : m_dense[failureRow + c]);
        }
        m_firstEnding[size_t(node)] = here.itemEnd > here.firstItem ? node : here.nextWithItems;
    }
}

std::int32_t TextSetMatcher::child(std::int32_t node, char16_t unit) const {
    if (node == kRoot) {
        return m_rootNext[unit];
    }
    const auto first = m_edges.begin() + m_nodes[size_t(node)].firstEdge;
    const auto last = m_edges.begin() + m_nodes[size_t(node)].edgeEnd;
    const auto found =
        std::lower_bound(first, last, unit, [](const Edge& e, char16_t u) { return e.unit < u; });
    return found != last && found->unit == unit ? found->target : kNone;
}

std::int32_t TextSetMatcher::step(std::int32_t node, char16_t unit) const {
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

void TextSetMatcher::foldItemsIntoUtf8(const QStringList& items, std::vector<QByteArray>& patterns,
                                       std::vector<std::int32_t>& patternItems) {
    // An item with a lone surrogate has no UTF-8 form, yet it may occur in a decoded line (as
    // one half of a pair): lines outside ASCII are then decoded.
    for (qsizetype k = 0; k < items.size(); ++k) {
        const QString folded = FoldCase(items[k]);
        if (folded.isEmpty()) {
            m_byteEmptyItems.push_back(k);
            continue;
        }
        QByteArray bytes;
        for (qsizetype i = 0; i < folded.size(); ++i) {
            char32_t codePoint = folded.at(i).unicode();
            if (QChar::isHighSurrogate(codePoint) && i + 1 < folded.size() &&
                folded.at(i + 1).isLowSurrogate()) {
                codePoint = QChar::surrogateToUcs4(folded.at(i), folded.at(i + 1));
                ++i;
            } else if (QChar::isSurrogate(codePoint)) {
                m_bytesServeEveryLine = false;
                bytes.clear();
                break;
            }
            unsigned char form[4];
            bytes.append(reinterpret_cast<const char*>(form), AppendUtf8(form, codePoint) - form);
        }
        if (!bytes.isEmpty()) {
            patterns.push_back(bytes);
            patternItems.push_back(std::int32_t(k));
        }
    }
}

void TextSetMatcher::buildByteAutomaton(const QStringList& items) {
    // The folded items in UTF-8, and the item of each.
    std::vector<QByteArray> patterns;
    std::vector<std::int32_t> patternItems;
    foldItemsIntoUtf8(items, patterns, patternItems);
    // One class for each byte the patterns use, both cases of a letter sharing one.
    std::array<std::uint16_t, 256> classOfFolded{};
    std::int32_t classes = 1;
    for (const QByteArray& pattern : patterns) {
        for (const char byte : pattern) {
            const auto b = static_cast<unsigned char>(byte);
            if (classOfFolded[b] == 0) {
                classOfFolded[b] = std::uint16_t(classes++);
            }
        }
    }
    for (int byte = 0; byte < 256; ++byte) {
        m_byteClassOf[size_t(byte)] = classOfFolded[size_t(FoldAscii(byte))];
    }
    m_byteClassCount = classes;

    // The trie as full rows, then the failure links breadth-first filling in the missing edges.
    std::vector<std::int32_t> next(size_t(classes), kNone);
    std::vector<std::vector<std::int32_t>> ending(1);
    for (size_t p = 0; p < patterns.size(); ++p) {
        std::int32_t node = kRoot;
        for (const char byte : patterns[p]) {
            const size_t at =
                size_t(node) * size_t(classes) + classOfFolded[static_cast<unsigned char>(byte)];
            if (next[at] == kNone) {
                next[at] = std::int32_t(ending.size());
                ending.emplace_back();
                if (ending.size() * size_t(classes) > kMostDenseEntries) {
                    return;  // too large for a full table: such lines are decoded
                }
                next.resize(ending.size() * size_t(classes), kNone);
            }
            node = next[at];
        }
        ending[size_t(node)].push_back(patternItems[p]);
    }
    const size_t nodes = ending.size();
    std::vector<std::int32_t> failure(nodes, kRoot);
    m_byteFirstEnding.assign(nodes, kNone);
    m_byteNextEnding.assign(nodes, kNone);
    std::deque<std::int32_t> queue;
    for (std::int32_t c = 0; c < classes; ++c) {
        if (next[size_t(c)] == kNone) {
            next[size_t(c)] = kRoot;
        } else {
            queue.push_back(next[size_t(c)]);
        }
    }
    std::vector<std::int32_t> order{kRoot};
    while (!queue.empty()) {
        const std::int32_t node = queue.front();
        queue.pop_front();
        order.push_back(node);
        const std::int32_t fail = failure[size_t(node)];
        m_byteNextEnding[size_t(node)] = m_byteFirstEnding[size_t(fail)];
        m_byteFirstEnding[size_t(node)] =
            ending[size_t(node)].empty() ? m_byteNextEnding[size_t(node)] : node;
        for (std::int32_t c = 0; c < classes; ++c) {
            const size_t at = size_t(node) * size_t(classes) + size_t(c);
            const std::int32_t fallback = next[size_t(fail) * size_t(classes) + size_t(c)];
            if (next[at] == kNone) {
                next[at] = fallback;
            } else {
                failure[size_t(next[at])] = node == kRoot ? kRoot : fallback;
                queue.push_back(next[at]);
            }
        }
    }
    storeByteRows(std::move(next), std::move(order), ending, classes);
    for (const QByteArray& pattern : patterns) {
        m_byteLongestPattern = std::max(m_byteLongestPattern, pattern.size());
    }
}

void TextSetMatcher::storeByteRows(std::vector<std::int32_t> next, std::vector<std::int32_t> order,
                                   const std::vector<std::vector<std::int32_t>>& ending,
                                   std::int32_t classes) {
    const size_t nodes = ending.size();
    // Rows renumbered breadth-first, so the nodes near the root, where most steps go, share
    // the cache lines at the start of the table; the nodes that end items (or whose failure
    // chain does) come last, so a row start at or past m_byteFirstReporting says so without a
    // load of its own.
    std::stable_partition(order.begin(), order.end(), [&](std::int32_t node) {
        return m_byteFirstEnding[size_t(node)] == kNone;
    });
    std::vector<std::int32_t> rank(nodes, kNone);
    for (size_t k = 0; k < order.size(); ++k) {
        rank[size_t(order[k])] = std::int32_t(k);
    }
    const auto reporting = std::find_if(order.begin(), order.end(), [&](std::int32_t node) {
        return m_byteFirstEnding[size_t(node)] != kNone;
    });
    m_byteFirstReporting = std::int32_t(reporting - order.begin()) * classes;
    auto renumbered = [&](std::int32_t node) { return node == kNone ? kNone : rank[size_t(node)]; };
    std::vector<std::int32_t> table(next.size());
    std::vector<std::int32_t> firstEnding(nodes);
    std::vector<std::int32_t> nextEnding(nodes);
    m_byteFirstItem.assign(nodes + 1, 0);
    for (size_t k = 0; k < nodes; ++k) {
        const auto node = size_t(order[k]);
        for (std::int32_t c = 0; c < classes; ++c) {
            const std::int32_t target = next[node * size_t(classes) + size_t(c)];
            table[k * size_t(classes) + size_t(c)] = rank[size_t(target)] * classes;
        }
        firstEnding[k] = renumbered(m_byteFirstEnding[node]);
        nextEnding[k] = renumbered(m_byteNextEnding[node]);
        m_byteFirstItem[k + 1] = m_byteFirstItem[k] + std::int32_t(ending[node].size());
        m_byteItems.insert(m_byteItems.end(), ending[node].begin(), ending[node].end());
    }
    m_byteFirstEnding = std::move(firstEnding);
    m_byteNextEnding = std::move(nextEnding);
    m_byteNext = std::move(table);
    m_byteNodeSeenInLine.assign(nodes, 0);
    m_hasByteAutomaton = true;
}

void TextSetMatcher::buildPrefilter(const QStringList& items) {
    std::vector<QString> folded;
    qsizetype shortest = -1;
    for (const QString& item : items) {
        folded.push_back(FoldCase(item));
        for (const QChar unit : folded.back()) {
            if (unit.unicode() >= 128) {
                return;  // the automaton serves items outside ASCII
            }
        }
        shortest = shortest < 0 ? folded.back().size() : std::min(shortest, folded.back().size());
    }
    if (shortest < kShortestPrefilterItem) {
        return;  // no items, or one too short for a gram: the automaton serves them
    }
    if (!buildPrefilterTrie(folded)) {
        return;
    }
    buildPrefilterGrams(folded, shortest);
    watchCharactersFoldingOntoItems();
    m_hasPrefilter = true;
}

bool TextSetMatcher::buildPrefilterTrie(const std::vector<QString>& folded) {
    // One class for each byte the items use, both cases of a letter sharing one; class 0 (no
    // edge) for the others.
    std::array<std::uint16_t, 128> classOfFolded{};
    std::uint16_t classCount = 1;
    for (const QString& item : folded) {
        for (const QChar unit : item) {
            if (classOfFolded[unit.unicode()] == 0) {
                classOfFolded[unit.unicode()] = classCount++;
            }
        }
    }
    for (int byte = 0; byte < 128; ++byte) {
        m_trieClassOf[size_t(byte)] = classOfFolded[size_t(FoldAscii(byte))];
    }
    m_trieClassCount = classCount;
    const auto classes = size_t(classCount);
    std::vector<std::int32_t> next(classes, kNone);
    std::vector<std::vector<std::int32_t>> ending(1);
    for (size_t k = 0; k < folded.size(); ++k) {
        std::int32_t node = kRoot;
        for (const QChar unit : folded[k]) {
            const size_t at = size_t(node) * classes + m_trieClassOf[unit.unicode()];
            if (next[at] == kNone) {
                next[at] = std::int32_t(ending.size());
                ending.emplace_back();
                if (ending.size() * classes > kMostDenseEntries) {
                    return false;
                }
                next.resize(ending.size() * classes, kNone);
            }
            node = next[at];
            m_itemLetter[unit.unicode()] = true;
        }
        ending[size_t(node)].push_back(std::int32_t(k));
    }
    m_trieNext = std::move(next);
    m_trieFirstItem.assign(ending.size() + 1, 0);
    for (size_t node = 0; node < ending.size(); ++node) {
        m_trieFirstItem[node + 1] = m_trieFirstItem[node] + std::int32_t(ending[node].size());
        m_trieItems.insert(m_trieItems.end(), ending[node].begin(), ending[node].end());
    }
    return true;
}

void TextSetMatcher::buildPrefilterGrams(const std::vector<QString>& folded, qsizetype shortest) {
    m_prefilterGram = shortest >= kLongGram ? kLongGram : 4;
    const qsizetype mostGrams = (qsizetype(1) << kMostPrefilterHashBits) / kPrefilterBitsPerGram;
    m_prefilterStride =
        std::clamp(std::min(shortest - m_prefilterGram + 1, kMostPrefilterStride), qsizetype(1),
                   std::max(qsizetype(1), mostGrams / qsizetype(folded.size())));
    m_prefilterHashBits = kLeastPrefilterHashBits;
    while (m_prefilterHashBits < kMostPrefilterHashBits &&
           (qsizetype(1) << m_prefilterHashBits) <
               qsizetype(folded.size()) * m_prefilterStride * kPrefilterBitsPerGram) {
        ++m_prefilterHashBits;
    }
    m_prefilterBits.assign((size_t(1) << m_prefilterHashBits) / 64, 0);
    for (const QString& item : folded) {
        const QByteArray bytes = item.toLatin1();
        for (qsizetype offset = 0; offset < m_prefilterStride; ++offset) {
            const auto* at = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
            const std::uint64_t hashes =
                GramHashes(m_prefilterGram == 4 ? GramAt<4>(at) : GramAt<kLongGram>(at));
            for (const std::uint32_t hash : {FirstHash(hashes, m_prefilterHashBits),
                                             SecondHash(hashes, m_prefilterHashBits)}) {
                m_prefilterBits[hash / 64] |= std::uint64_t(1) << (hash % 64);
            }
        }
    }
}

void TextSetMatcher::watchCharactersFoldingOntoItems() {
    // The characters outside ASCII that fold onto a letter of the items: in UTF-8 (no other
    // sequence ever holds a lead byte, so one found is where a character starts) and as a lone
    // byte read as Windows-1252.
    for (const FoldingOntoAscii& entry : NonAsciiFoldingOntoAscii()) {
        if (m_itemLetter[entry.folded]) {
            m_watchedUnits.push_back(char16_t(entry.codePoint));
            unsigned char form[4];
            AppendUtf8(form, entry.codePoint);
            if (!m_watchedLead[form[0]]) {
                m_watchedLead[form[0]] = true;
                m_watchedLeadBytes.push_back(form[0]);
            }
        }
    }
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const auto lone = static_cast<unsigned char>(byte);
        int length = 1;
        const char32_t folded = FoldCodePoint(DecodeCharacterAt(&lone, 1, length));
        if (folded < 128 && m_itemLetter[folded]) {
            m_watchedLoneByte[size_t(byte)] = true;
            if (!m_watchedLead[size_t(byte)]) {
                m_watchedLead[size_t(byte)] = true;
                m_watchedLeadBytes.push_back(lone);
            }
        }
    }
}

// Whether the line holds a character outside ASCII that folds onto a letter of an item (or may).
bool TextSetMatcher::needsExactPath(const unsigned char* bytes, qsizetype size) const {
    auto watched = [&](qsizetype at) {
        if (m_watchedLoneByte[bytes[at]]) {
            return true;
        }
        int length = 1;
        const char32_t folded = FoldCodePoint(DecodeCharacterAt(bytes + at, size - at, length));
        return folded < 128 && m_itemLetter[folded];
    };
    qsizetype at = 0;
#if defined(__SSE2__)
    if (size >= 16 && m_watchedLeadBytes.size() <= 4) {
        __m128i leads[4];
        for (size_t k = 0; k < 4; ++k) {
            leads[k] = _mm_set1_epi8(static_cast<char>(
                k < m_watchedLeadBytes.size() ? m_watchedLeadBytes[k] : m_watchedLeadBytes[0]));
        }
        // The lead bytes among the 16 at `from`, leaving out the first `seen` of them.
        auto chunkHolds = [&](qsizetype from, int seen) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
            if ((unsigned(_mm_movemask_epi8(chunk)) >> seen) == 0) {
                return false;  // ASCII only, the usual case
            }
            const __m128i hits = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(chunk, leads[0]), _mm_cmpeq_epi8(chunk, leads[1])),
                _mm_or_si128(_mm_cmpeq_epi8(chunk, leads[2]), _mm_cmpeq_epi8(chunk, leads[3])));
            for (auto mask = unsigned(_mm_movemask_epi8(hits)) >> seen << seen; mask != 0;
                 mask &= mask - 1) {
                if (watched(from + __builtin_ctz(mask))) {
                    return true;
                }
            }
            return false;
        };
        for (; at + 32 <= size; at += 32) {
            const __m128i both =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 16)));
            if (_mm_movemask_epi8(both) != 0 && (chunkHolds(at, 0) || chunkHolds(at + 16, 0))) {
                return true;
            }
        }
        for (; at + 16 <= size; at += 16) {
            if (chunkHolds(at, 0)) {
                return true;
            }
        }
        // The rest as the last 16 bytes, the ones already looked at left out.
        return at < size && chunkHolds(size - 16, int(at - (size - 16)));
    }
#endif
    for (; at < size; ++at) {
        if (m_watchedLead[bytes[at]] && watched(at)) {
            return true;
        }
    }
    return false;
}

// Whether the decoded line holds a unit outside ASCII that folds onto a letter of an item.
bool TextSetMatcher::needsExactPath(QStringView line) const {
    const char16_t* units = line.utf16();
    qsizetype at = 0;
#if defined(__SSE2__)
    if (!m_watchedUnits.empty() && m_watchedUnits.size() <= 4) {
        __m128i watched[4];
        for (size_t k = 0; k < 4; ++k) {
            watched[k] = _mm_set1_epi16(static_cast<short>(
                k < m_watchedUnits.size() ? m_watchedUnits[k] : m_watchedUnits[0]));
        }
        for (; at + 8 <= line.size(); at += 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chunk, watched[0]),
                                                           _mm_cmpeq_epi16(chunk, watched[1])),
                                              _mm_or_si128(_mm_cmpeq_epi16(chunk, watched[2]),
                                                           _mm_cmpeq_epi16(chunk, watched[3])));
            if (_mm_movemask_epi8(hits) != 0) {
                return true;
            }
        }
    }
#endif
    for (; at < line.size(); ++at) {
        if (units[at] >= 128 && std::find(m_watchedUnits.begin(), m_watchedUnits.end(),
                                          units[at]) != m_watchedUnits.end()) {
            return true;
        }
    }
    return false;
}

// The items of a line that needs no exact path, into m_found (unsorted).
template <typename Unit>
bool TextSetMatcher::prefilterLine(const Unit* units, qsizetype size) {
    if (m_prefilterGram == kLongGram) {
        return prefilterLine<kLongGram>(units, size);
    }
    return prefilterLine<4>(units, size);
}

template <qsizetype Gram, typename Unit>
bool TextSetMatcher::prefilterLine(const Unit* units, qsizetype size) {
    const std::uint64_t* bits = m_prefilterBits.data();
    const std::int32_t* trie = m_trieNext.data();
    const std::uint16_t* classOf = m_trieClassOf.data();
    const auto classes = size_t(m_trieClassCount);
    const qsizetype stride = m_prefilterStride;
    const int hashBits = m_prefilterHashBits;
    const qsizetype mostSteps = kMostTrieStepsPerByte * size + kTrieStepsToStart;
    qsizetype steps = 0;
    // An item starting at p covers the sampled gram at the first multiple of the stride (less
    // one) from p on, at an offset below the stride.
    for (qsizetype sample = stride - 1; sample + Gram <= size; sample += stride) {
        const std::uint64_t hashes = GramHashes(GramAt<Gram>(units + sample));
        const std::uint32_t first = FirstHash(hashes, hashBits);
        const std::uint32_t second = SecondHash(hashes, hashBits);
        if ((bits[first / 64] >> (first % 64) & bits[second / 64] >> (second % 64) & 1) == 0) {
            continue;
        }
        for (qsizetype start = sample - stride + 1; start <= sample; ++start) {
            std::int32_t node = kRoot;
            qsizetype at = start;
            for (; at < size; ++at) {
                node = trie[size_t(node) * classes + ClassOf(classOf, units[at])];
                if (node == kNone) {
                    break;
                }
                for (std::int32_t k = m_trieFirstItem[size_t(node)];
                     k < m_trieFirstItem[size_t(node) + 1]; ++k) {
                    mark(m_trieItems[size_t(k)]);
                }
            }
            steps += at - start + 1;
            if (steps > mostSteps) {
                return false;
            }
        }
    }
    return true;
}

void TextSetMatcher::nextLineStamp() {
    if (++m_lineStamp == 0) {
        std::fill(m_seenInLine.begin(), m_seenInLine.end(), 0);
        std::fill(m_nodeSeenInLine.begin(), m_nodeSeenInLine.end(), 0);
        std::fill(m_byteNodeSeenInLine.begin(), m_byteNodeSeenInLine.end(), 0);
        m_lineStamp = 1;
    }
}

bool TextSetMatcher::reportedBefore(std::vector<std::uint32_t>& seen, std::int32_t node) {
    if (seen[size_t(node)] == m_lineStamp) {
        return true;
    }
    seen[size_t(node)] = m_lineStamp;
    return false;
}

void TextSetMatcher::markEndings(std::int32_t ending) {
    for (; ending != kNone && !reportedBefore(m_nodeSeenInLine, ending);
         ending = m_nodes[size_t(ending)].nextWithItems) {
        const Node& end = m_nodes[size_t(ending)];
        for (std::int32_t k = end.firstItem; k < end.itemEnd; ++k) {
            mark(m_nodeItems[size_t(k)]);
        }
    }
}

// Marks the items the byte automaton finds in the line; false when a character outside ASCII
// has to be decoded instead (the line then takes the decoded path).
bool TextSetMatcher::walkByteAutomaton(const unsigned char* bytes, qsizetype size) {
    nextLineStamp();
    for (const qsizetype item : m_byteEmptyItems) {
        mark(item);
    }
    const std::int32_t* table = m_byteNext.data();
    const std::uint16_t* classOf = m_byteClassOf.data();
    const std::int32_t reportingRows = m_byteFirstReporting;
    auto report = [this](std::int32_t reached) {
        for (std::int32_t node = m_byteFirstEnding[size_t(reached / m_byteClassCount)];
             node != kNone && !reportedBefore(m_byteNodeSeenInLine, node);
             node = m_byteNextEnding[size_t(node)]) {
            for (std::int32_t k = m_byteFirstItem[size_t(node)];
                 k < m_byteFirstItem[size_t(node) + 1]; ++k) {
                mark(m_byteItems[size_t(k)]);
            }
        }
    };
    // One character from `at` into the walk at `entry`; false for a character outside
    // ASCII when such characters are decoded instead.
    auto stepCharacter = [&](std::int32_t& entry, qsizetype& at) {
        const unsigned char byte = bytes[at];
        if (byte < 0x80) {
            // The class table folds the case of ASCII letters.
            entry = table[entry + classOf[byte]];
            if (entry >= reportingRows) {
                report(entry);
            }
            ++at;
            return true;
        }
        if (!m_bytesServeEveryLine) {
            return false;
        }
        // Decoded as the decoding reads it, folded, and fed in its UTF-8 form, which is
        // how the items are held.
        int length = 1;
        const char32_t folded = FoldCodePoint(DecodeCharacterAt(bytes + at, size - at, length));
        at += length;
        unsigned char form[4];
        for (const unsigned char *end = AppendUtf8(form, folded), *b = form; b < end; ++b) {
            entry = table[entry + classOf[*b]];
            if (entry >= reportingRows) {
                report(entry);
            }
        }
        return true;
    };
    // Two walks side by side, each waiting on its own table loads: the first from the
    // start, the second from the middle. The first goes on past the middle by the longest
    // item less one byte, over ASCII bytes only, so every item starting before the middle
    // is seen whole; the second sees every item starting from the middle.
    const qsizetype longest = m_byteLongestPattern;
    qsizetype middle = size;
    if (size >= 2 * longest + kLeastSplitLine) {
        for (qsizetype at = size / 2, run = 0; at < size; ++at) {
            run = bytes[at] < 0x80 ? run + 1 : 0;
            if (run == longest) {
                middle = at - longest + 1;
                break;
            }
        }
    }
    const qsizetype firstEnd = middle < size ? middle + longest - 1 : size;
    std::int32_t first = 0;
    std::int32_t second = 0;
    qsizetype i = 0;
    qsizetype j = middle;
    bool whole = true;
    while (i < middle && j < size && whole) {
        const unsigned char a = bytes[i];
        const unsigned char b = bytes[j];
        if ((a | b) < 0x80) {
            first = table[first + classOf[a]];
            second = table[second + classOf[b]];
            if (first >= reportingRows) {
                report(first);
            }
            if (second >= reportingRows) {
                report(second);
            }
            ++i;
            ++j;
        } else {
            whole = stepCharacter(first, i) && stepCharacter(second, j);
        }
    }
    while (i < firstEnd && whole) {
        whole = stepCharacter(first, i);
    }
    while (j < size && whole) {
        whole = stepCharacter(second, j);
    }
    return whole;
}

const std::vector<qsizetype>& TextSetMatcher::matchingItemsInBytes(QByteArrayView line) {
    m_found.clear();
    if (line.isEmpty() || m_itemCount == 0) {
        return m_found;
    }
    if (!m_needles.empty() && m_byteSearchesServe) {
        // A few items: each searched for in the bytes on its own, as the UTF-16 path does.
        ByteLine found;
        for (size_t k = 0; k < m_byteSearches.size(); ++k) {
            if (m_byteSearches[k].nextMatchingLine(line, 0, found)) {
                m_found.push_back(qsizetype(k));
            }
        }
        return m_found;
    }
    if (m_hasPrefilter) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
        if (m_watchedLeadBytes.empty() || !needsExactPath(bytes, line.size())) {
            nextLineStamp();
            if (prefilterLine(bytes, line.size())) {
                std::sort(m_found.begin(), m_found.end());
                return m_found;
            }
            m_found.clear();
        }
    }
    if (!m_pendingItems.isEmpty()) {
        buildPendingAutomata();
    }
    if (m_hasByteAutomaton &&
        walkByteAutomaton(reinterpret_cast<const unsigned char*>(line.data()), line.size())) {
        std::sort(m_found.begin(), m_found.end());
        return m_found;
    }
    m_decoded = DecodeSystemCodePage(line);
    return matchingItems(m_decoded);
}

void TextSetMatcher::mark(qsizetype item) {
    if (m_seenInLine[size_t(item)] != m_lineStamp) {
        m_seenInLine[size_t(item)] = m_lineStamp;
        m_found.push_back(item);
    }
}

const std::vector<qsizetype>& TextSetMatcher::matchingItems(QStringView line) {
    m_found.clear();
    if (line.isEmpty() || m_itemCount == 0) {
        return m_found;
    }
    if (!m_needles.empty()) {
        for (size_t k = 0; k < m_needles.size(); ++k) {
            if (m_needles[k].occursIn(line)) {
                m_found.push_back(qsizetype(k));
            }
        }
        return m_found;
    }
    if (m_hasPrefilter && !needsExactPath(line)) {
        nextLineStamp();
        if (prefilterLine(line.utf16(), line.size())) {
            std::sort(m_found.begin(), m_found.end());
            return m_found;
        }
        m_found.clear();
    }
    if (!m_pendingItems.isEmpty()) {
        buildPendingAutomata();
    }
    nextLineStamp();
    for (qsizetype item : m_emptyItems) {
        mark(item);
    }
    if (!m_dense.empty()) {
        const std::int32_t* dense = m_dense.data();
        const std::uint16_t* classOf = m_classOf.data();
        std::int32_t node = kRoot;
        for (qsizetype i = 0; i < line.size(); ++i) {
            node = dense[size_t(node) * m_classCount + classOf[FoldedAt(line, i)]];
            markEndings(m_firstEnding[size_t(node)]);
        }
    } else if (m_nodes.size() > 1) {
        std::int32_t node = kRoot;
        for (qsizetype i = 0; i < line.size(); ++i) {
            node = step(node, FoldedAt(line, i));
            const Node& here = m_nodes[size_t(node)];
            markEndings(here.itemEnd > here.firstItem ? node : here.nextWithItems);
            if (qsizetype(m_found.size()) == m_itemCount) {
                break;  // every item has been found; the rest of the line cannot add one
            }
        }
    }
    std::sort(m_found.begin(), m_found.end());
    return m_found;
}

}  // namespace tallowin
