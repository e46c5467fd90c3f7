#pragma once

#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

#include "extract/founditems.h"

namespace tallowin {

// A fast path for text sets whose folded items are all ASCII and at least kShortestItem long: a
// hash of the line's bytes at sampled positions is looked up in a bitset of the items' grams,
// and a trie of the items is walked only where it passes. A line that holds a character outside
// ASCII folding onto a letter of an item is not for it (servesLine() says so).
class GramPrefilter final {
public:
    static constexpr qsizetype kShortestItem = 4;

    GramPrefilter() = default;
    // Built when the items allow it, see isBuilt().
    explicit GramPrefilter(const QStringList& items);

    // False when an item is outside ASCII or too short for a gram, or the trie would be too
    // large for a full table.
    bool isBuilt() const { return m_built; }

    // Whether the prefilter may search the line (no character in it folds onto a letter of an
    // item); the line of bytes is read as the decoding reads it.
    bool servesLine(const unsigned char* bytes, qsizetype size) const {
        return m_watchedLeadBytes.empty() || !needsExactPath(bytes, size);
    }
    bool servesLine(QStringView line) const { return !needsExactPath(line); }

    // Marks the items of a line it serves into `found`, in a pass `found` has begun; false when
    // the trie's walks outgrew the line (long items that repeat what they start with), and the
    // line must take an automaton, whose time is linear in the line.
    bool find(const unsigned char* bytes, qsizetype size, FoundItems& found) const;
    bool find(const char16_t* units, qsizetype size, FoundItems& found) const;

private:
    // False when the trie would be too large for a full table.
    bool buildTrie(const std::vector<QString>& folded);
    void buildGrams(const std::vector<QString>& folded, qsizetype shortest);
    // The characters outside ASCII that fold onto a letter of the items.
    void watchCharactersFoldingOntoItems();
    bool needsExactPath(const unsigned char* bytes, qsizetype size) const;
    bool needsExactPath(QStringView line) const;
    template <typename Unit>
    bool findIn(const Unit* units, qsizetype size, FoundItems& found) const;
    template <qsizetype Gram, typename Unit>
    bool findIn(const Unit* units, qsizetype size, FoundItems& found) const;

    bool m_built = false;
    // A bitset over hashes of m_gram bytes (ASCII letters lower-cased), looked up every m_stride
    // bytes; it holds the grams of every item at the offsets [0, m_stride), so every occurrence
    // covers one sampled gram.
    qsizetype m_gram = 4;
    qsizetype m_stride = 1;
    int m_hashBits = 16;
    std::vector<std::uint64_t> m_bits;
    // The trie of the folded items as rows of m_trieClassCount entries (the next node, or kNone).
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
};

}  // namespace tallowin
