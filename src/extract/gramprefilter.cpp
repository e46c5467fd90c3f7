#include "extract/gramprefilter.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/bytelinesearch.h"
#include "core/casefold.h"
#include "core/textdecoding.h"

namespace tallowin {

using textset::kMostDenseEntries;
using textset::kNone;
using textset::kRoot;

namespace {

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

}  // namespace

GramPrefilter::GramPrefilter(const QStringList& items) {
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
    if (shortest < kShortestItem) {
        return;  // no items, or one too short for a gram: the automaton serves them
    }
    if (!buildTrie(folded)) {
        return;
    }
    buildGrams(folded, shortest);
    watchCharactersFoldingOntoItems();
    m_built = true;
}

bool GramPrefilter::buildTrie(const std::vector<QString>& folded) {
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

void GramPrefilter::buildGrams(const std::vector<QString>& folded, qsizetype shortest) {
    m_gram = shortest >= kLongGram ? kLongGram : 4;
    const qsizetype mostGrams = (qsizetype(1) << kMostPrefilterHashBits) / kPrefilterBitsPerGram;
    m_stride = std::clamp(std::min(shortest - m_gram + 1, kMostPrefilterStride), qsizetype(1),
                          std::max(qsizetype(1), mostGrams / qsizetype(folded.size())));
    m_hashBits = kLeastPrefilterHashBits;
    while (m_hashBits < kMostPrefilterHashBits &&
           (qsizetype(1) << m_hashBits) <
               qsizetype(folded.size()) * m_stride * kPrefilterBitsPerGram) {
        ++m_hashBits;
    }
    m_bits.assign((size_t(1) << m_hashBits) / 64, 0);
    for (const QString& item : folded) {
        const QByteArray bytes = item.toLatin1();
        for (qsizetype offset = 0; offset < m_stride; ++offset) {
            const auto* at = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
            const std::uint64_t hashes =
                GramHashes(m_gram == 4 ? GramAt<4>(at) : GramAt<kLongGram>(at));
            for (const std::uint32_t hash :
                 {FirstHash(hashes, m_hashBits), SecondHash(hashes, m_hashBits)}) {
                m_bits[hash / 64] |= std::uint64_t(1) << (hash % 64);
            }
        }
    }
}

void GramPrefilter::watchCharactersFoldingOntoItems() {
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
bool GramPrefilter::needsExactPath(const unsigned char* bytes, qsizetype size) const {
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
bool GramPrefilter::needsExactPath(QStringView line) const {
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

template <typename Unit>
bool GramPrefilter::findIn(const Unit* units, qsizetype size, FoundItems& found) const {
    if (m_gram == kLongGram) {
        return findIn<kLongGram>(units, size, found);
    }
    return findIn<4>(units, size, found);
}

template <qsizetype Gram, typename Unit>
bool GramPrefilter::findIn(const Unit* units, qsizetype size, FoundItems& found) const {
    const std::uint64_t* bits = m_bits.data();
    const std::int32_t* trie = m_trieNext.data();
    const std::uint16_t* classOf = m_trieClassOf.data();
    const auto classes = size_t(m_trieClassCount);
    const qsizetype stride = m_stride;
    const int hashBits = m_hashBits;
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
                    found.mark(m_trieItems[size_t(k)]);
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

bool GramPrefilter::find(const unsigned char* bytes, qsizetype size, FoundItems& found) const {
    return findIn(bytes, size, found);
}

bool GramPrefilter::find(const char16_t* units, qsizetype size, FoundItems& found) const {
    return findIn(units, size, found);
}

}  // namespace tallowin
