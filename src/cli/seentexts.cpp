#include "cli/seentexts.h"

#include <cstring>

namespace tallowin {

namespace {

constexpr std::size_t kChunkBytes = std::size_t(4) << 20;
constexpr std::size_t kFirstSlots = 1024;

inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    const __uint128_t product = __uint128_t(a) * b;
    return std::uint64_t(product) ^ std::uint64_t(product >> 64);
}

std::uint32_t LengthOf(const char* text) {
    std::uint32_t length;
    std::memcpy(&length, text, 4);
    return length;
}

}  // namespace

std::uint64_t HashBytes(QByteArrayView bytes) {
    constexpr std::uint64_t k1 = 0xa0761d6478bd642fULL;
    constexpr std::uint64_t k2 = 0xe7037ed1a0b428dbULL;
    const char* p = bytes.data();
    std::size_t left = std::size_t(bytes.size());
    std::uint64_t h = Mix(left ^ k1, k2);
    while (left >= 16) {
        std::uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 8, 8);
        h = Mix(a ^ k1 ^ h, b ^ k2);
        p += 16;
        left -= 16;
    }
    std::uint64_t a = 0, b = 0;
    if (left >= 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + left - 8, 8);
    } else if (left > 0) {
        std::memcpy(&a, p, left);
    }
    return Mix(a ^ k1 ^ h, b ^ k2 ^ left);
}

SeenTexts::SeenTexts() : m_slots(kFirstSlots) {}

void SeenTexts::clear() {
    m_slots.assign(kFirstSlots, Slot{});
    m_slots.shrink_to_fit();
    m_count = 0;
    m_chunks.clear();
    m_free = nullptr;
    m_freeLeft = 0;
}

const char* SeenTexts::store(QByteArrayView utf8) {
    const std::size_t needed = 4 + std::size_t(utf8.size());
    if (needed > m_freeLeft) {
        const std::size_t size = needed > kChunkBytes / 4 ? needed : kChunkBytes;
        m_chunks.push_back(std::make_unique<char[]>(size));
        if (size == needed) {
            // A very long text gets a chunk of its own; the current chunk stays in use.
            char* own = m_chunks.back().get();
            const std::uint32_t length = std::uint32_t(utf8.size());
            std::memcpy(own, &length, 4);
            std::memcpy(own + 4, utf8.data(), std::size_t(utf8.size()));
            return own;
        }
        m_free = m_chunks.back().get();
        m_freeLeft = size;
    }
    char* text = m_free;
    const std::uint32_t length = std::uint32_t(utf8.size());
    std::memcpy(text, &length, 4);
    std::memcpy(text + 4, utf8.data(), std::size_t(utf8.size()));
    m_free += needed;
    m_freeLeft -= needed;
    return text;
}

void SeenTexts::grow() {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(old.size() * 2, Slot{});
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.text == nullptr) {
            continue;
        }
        std::size_t i = std::size_t(slot.hash) & mask;
        while (m_slots[i].text != nullptr) {
            i = (i + 1) & mask;
        }
        m_slots[i] = slot;
    }
}

bool SeenTexts::insert(QByteArrayView utf8) {
    const std::uint64_t hash = HashBytes(utf8);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = std::size_t(hash) & mask;
    for (;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.text == nullptr) {
            break;
        }
        if (slot.hash == hash && LengthOf(slot.text) == std::uint32_t(utf8.size()) &&
            std::memcmp(slot.text + 4, utf8.data(), std::size_t(utf8.size())) == 0) {
            return false;
        }
    }
    m_slots[i] = Slot{hash, store(utf8)};
    ++m_count;
    // At most seven slots in ten are used, so probes stay short.
    if (m_count * 10 > m_slots.size() * 7) {
        grow();
    }
    return true;
}

}  // namespace tallowin
