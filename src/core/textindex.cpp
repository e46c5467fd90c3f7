/*
 * Supplies the byte hash and the out-of-line parts of TextIndex's linear-probing table. The table
 * starts at 64 slots and doubles each time, so its size is always a power of two and `& mask()`
 * wraps indices. Erasing shifts later entries back rather than leaving markers, so a probe that
 * reaches an empty slot always ends the search.
 */
#include "core/textindex.h"

#include <cstring>

namespace tallowin {

namespace {

// The 128-bit product folded by XOR.
inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    const __uint128_t product = __uint128_t(a) * b;
    return std::uint64_t(product) ^ std::uint64_t(product >> 64);
}

constexpr std::uint64_t kSeed0 = 0xa0761d6478bd642fULL;
constexpr std::uint64_t kSeed1 = 0xe7037ed1a0b428dbULL;
constexpr std::uint64_t kSeed2 = 0x8ebc6af09c88c6e3ULL;

}  // namespace

// The length is mixed in first. A tail of 8 to 15 bytes is read as two overlapping words: for 12
// bytes, bytes 0 to 7 and 4 to 11. A shorter tail fills `a` and leaves `b` 0.
std::uint64_t HashBytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t left = size;
    std::uint64_t h = kSeed0 ^ Mix(left, kSeed1);
    while (left >= 16) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 8, 8);
        h = Mix(a ^ kSeed1 ^ h, b ^ kSeed2);
        p += 16;
        left -= 16;
    }
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (left >= 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + left - 8, 8);
    } else if (left > 0) {
        std::memcpy(&a, p, left);
    }
    return Mix(a ^ kSeed1 ^ h, b ^ kSeed2 ^ left);
}

void TextIndex::clear() {
    // The storage is also released, lowering bytesHeld.
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_count = 0;
}

void TextIndex::eraseSlot(std::size_t i) {
    // Backward-shift deletion keeps every probe sequence unbroken.
    std::size_t hole = i;
    for (std::size_t j = (hole + 1) & mask(); m_slots[j].rowPlusOne != 0; j = (j + 1) & mask()) {
        const std::size_t home = m_slots[j].key & mask();
        // An entry moves into the hole only if its home is not in the cyclic range between hole
        // and j. For example, with the hole at 2, an entry at 3 whose home is 2 moves to 2, and
        // the hole moves to 3.
        const bool movable = (j > hole) ? (home <= hole || home > j) : (home <= hole && home > j);
        if (movable) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = Slot{};
    --m_count;
}

void TextIndex::grow() {
    std::vector<Slot> old = std::move(m_slots);
    // Entries are reinserted by key alone, with no comparison, since they are already distinct;
    // m_count is unchanged.
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    for (const Slot& slot : old) {
        if (slot.rowPlusOne == 0) {
            continue;
        }
        std::size_t i = slot.key & mask();
        while (m_slots[i].rowPlusOne != 0) {
            i = (i + 1) & mask();
        }
        m_slots[i] = slot;
    }
}

}  // namespace tallowin
