#include "extract/byteautomaton.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "core/bytelinesearch.h"
#include "core/casefold.h"
#include "core/textdecoding.h"

namespace tallowin {

using textset::kMostDenseEntries;
using textset::kNone;
using textset::kRoot;

namespace {

// A line is walked in two halves side by side from this many bytes beyond twice the longest
// item.
constexpr qsizetype kLeastSplitLine = 32;

}  // namespace

void ByteAutomaton::foldItemsIntoUtf8(const QStringList& items, std::vector<QByteArray>& patterns,
                                      std::vector<std::int32_t>& patternItems) {
    // An item with a lone surrogate has no UTF-8 form, yet it may occur in a decoded line (as
    // one half of a pair): lines outside ASCII are then decoded.
    for (qsizetype k = 0; k < items.size(); ++k) {
        const QString folded = FoldCase(items[k]);
        if (folded.isEmpty()) {
            m_emptyItems.push_back(k);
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
                m_servesEveryLine = false;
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

ByteAutomaton::ByteAutomaton(const QStringList& items) {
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
        m_classOf[size_t(byte)] = classOfFolded[size_t(FoldAscii(byte))];
    }
    m_classCount = classes;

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
    m_firstEnding.assign(nodes, kNone);
    m_nextEnding.assign(nodes, kNone);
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
        m_nextEnding[size_t(node)] = m_firstEnding[size_t(fail)];
        m_firstEnding[size_t(node)] =
            ending[size_t(node)].empty() ? m_nextEnding[size_t(node)] : node;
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
    storeRows(std::move(next), std::move(order), ending, classes);
    for (const QByteArray& pattern : patterns) {
        m_longestPattern = std::max(m_longestPattern, pattern.size());
    }
}

void ByteAutomaton::storeRows(std::vector<std::int32_t> next, std::vector<std::int32_t> order,
                              const std::vector<std::vector<std::int32_t>>& ending,
                              std::int32_t classes) {
    const size_t nodes = ending.size();
    // Rows renumbered breadth-first, so the nodes near the root, where most steps go, share
    // the cache lines at the start of the table; the nodes that end items (or whose failure
    // chain does) come last, so a row start at or past m_firstReporting says so without a
    // load of its own.
    std::stable_partition(order.begin(), order.end(),
                          [&](std::int32_t node) { return m_firstEnding[size_t(node)] == kNone; });
    std::vector<std::int32_t> rank(nodes, kNone);
    for (size_t k = 0; k < order.size(); ++k) {
        rank[size_t(order[k])] = std::int32_t(k);
    }
    const auto reporting = std::find_if(order.begin(), order.end(), [&](std::int32_t node) {
        return m_firstEnding[size_t(node)] != kNone;
    });
    m_firstReporting = std::int32_t(reporting - order.begin()) * classes;
    auto renumbered = [&](std::int32_t node) { return node == kNone ? kNone : rank[size_t(node)]; };
    std::vector<std::int32_t> table(next.size());
    std::vector<std::int32_t> firstEnding(nodes);
    std::vector<std::int32_t> nextEnding(nodes);
    m_firstItem.assign(nodes + 1, 0);
    for (size_t k = 0; k < nodes; ++k) {
        const auto node = size_t(order[k]);
        for (std::int32_t c = 0; c < classes; ++c) {
            const std::int32_t target = next[node * size_t(classes) + size_t(c)];
            table[k * size_t(classes) + size_t(c)] = rank[size_t(target)] * classes;
        }
        firstEnding[k] = renumbered(m_firstEnding[node]);
        nextEnding[k] = renumbered(m_nextEnding[node]);
        m_firstItem[k + 1] = m_firstItem[k] + std::int32_t(ending[node].size());
        m_items.insert(m_items.end(), ending[node].begin(), ending[node].end());
    }
    m_firstEnding = std::move(firstEnding);
    m_nextEnding = std::move(nextEnding);
    m_next = std::move(table);
    m_reported.resize(nodes);
    m_built = true;
}

bool ByteAutomaton::find(const unsigned char* bytes, qsizetype size, FoundItems& found) {
    m_reported.nextLine();
    for (const qsizetype item : m_emptyItems) {
        found.mark(item);
    }
    const std::int32_t* table = m_next.data();
    const std::uint16_t* classOf = m_classOf.data();
    const std::int32_t reportingRows = m_firstReporting;
    auto report = [this, &found](std::int32_t reached) {
        for (std::int32_t node = m_firstEnding[size_t(reached / m_classCount)];
             node != kNone && !m_reported.metBefore(size_t(node));
             node = m_nextEnding[size_t(node)]) {
            for (std::int32_t k = m_firstItem[size_t(node)]; k < m_firstItem[size_t(node) + 1];
                 ++k) {
                found.mark(m_items[size_t(k)]);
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
        if (!m_servesEveryLine) {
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
    const qsizetype longest = m_longestPattern;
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

}  // namespace tallowin
