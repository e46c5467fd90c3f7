#include "core/textindex.h"

#include <cstring>

namespace tallowin {

namespace {

inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    const __uint128_t product = __uint128_t(a) * b;
    return std::uint64_t(product) ^ std::uint64_t(product >> 64);
}

constexpr std::uint64_t kSeed0 = 0xa0761d6478bd642fULL;
constexpr std::uint64_t kSeed1 = 0xe7037ed1a0b428dbULL;
constexpr std::uint64_t kSeed2 = 0x8ebc6af09c88c6e3ULL;

}  // namespace

std::uint64_t HashText(QStringView text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.utf16());
    std::size_t left = std::size_t(text.size()) * 2;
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
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_count = 0;
}

qsizetype TextIndex::find(QStringView text, std::uint64_t hash, const TextOfRow& textOf) const {
    if (m_slots.empty()) {
        return -1;
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.row < 0) {
            return -1;
        }
        if (slot.hash == hash && textOf(slot.row) == text) {
            return slot.row;
        }
    }
}

bool TextIndex::insert(QStringView text, std::uint64_t hash, qsizetype row,
                       const TextOfRow& textOf) {
    if ((m_count + 1) * 10 > qsizetype(m_slots.size()) * 7) {
        grow();
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.row < 0) {
            slot = {hash, row};
            ++m_count;
            return true;
        }
        if (slot.hash == hash && textOf(slot.row) == text) {
            return false;
        }
    }
}

void TextIndex::erase(QStringView text, std::uint64_t hash, qsizetype row,
                      const TextOfRow& textOf) {
    if (m_slots.empty()) {
        return;
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = std::size_t(hash) & mask;
    for (;; i = (i + 1) & mask) {
        if (m_slots[i].row < 0) {
            return;
        }
        if (m_slots[i].hash == hash && textOf(m_slots[i].row) == text) {
            break;
        }
    }
    if (m_slots[i].row != row) {
        return;
    }
    // Backward-shift deletion keeps every probe sequence unbroken.
    std::size_t hole = i;
    for (std::size_t j = (hole + 1) & mask; m_slots[j].row >= 0; j = (j + 1) & mask) {
        const std::size_t home = std::size_t(m_slots[j].hash) & mask;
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
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.row < 0) {
            continue;
        }
        std::size_t i = std::size_t(slot.hash) & mask;
        while (m_slots[i].row >= 0) {
            i = (i + 1) & mask;
        }
        m_slots[i] = slot;
    }
}

}  // namespace tallowin
