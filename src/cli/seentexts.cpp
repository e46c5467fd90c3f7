#include "cli/seentexts.h"

#include <cstring>

namespace tallowin {

namespace {

constexpr std::size_t kChunkBytes = std::size_t(8) << 20;
constexpr std::size_t kFirstSlots = 1024;

std::uint32_t LengthOf(const char* text) {
    std::uint32_t length;
    std::memcpy(&length, text, 4);
    return length;
}

}  // namespace

SeenTexts::SeenTexts() {
    clear();
}

void SeenTexts::clear() {
    m_table = LargeMemory(kFirstSlots * sizeof(Slot));
    m_slotCount = kFirstSlots;
    m_count = 0;
    std::vector<LargeMemory>().swap(m_chunks);
    m_chunkBytes = 0;
    m_free = nullptr;
    m_freeLeft = 0;
}

const char* SeenTexts::store(QByteArrayView utf8) {
    const std::size_t needed = 4 + std::size_t(utf8.size());
    char* text = nullptr;
    if (needed > kChunkBytes / 4) {
        // A very long text gets a chunk of its own; the current chunk stays in use.
        m_chunks.emplace_back(needed);
        m_chunkBytes += m_chunks.back().size();
        text = m_chunks.back().data();
    } else {
        if (needed > m_freeLeft) {
            m_chunks.emplace_back(kChunkBytes);
            m_chunkBytes += m_chunks.back().size();
            m_free = m_chunks.back().data();
            m_freeLeft = m_chunks.back().size();
        }
        text = m_free;
        m_free += needed;
        m_freeLeft -= needed;
    }
    const std::uint32_t length = std::uint32_t(utf8.size());
    std::memcpy(text, &length, 4);
    std::memcpy(text + 4, utf8.data(), std::size_t(utf8.size()));
    return text;
}

void SeenTexts::grow() {
    LargeMemory old = std::move(m_table);
    const Slot* oldSlots = reinterpret_cast<const Slot*>(old.data());
    const std::size_t oldCount = m_slotCount;
    m_slotCount = oldCount * 2;
    m_table = LargeMemory(m_slotCount * sizeof(Slot));
    Slot* table = slots();
    const std::size_t mask = m_slotCount - 1;
    for (std::size_t k = 0; k < oldCount; ++k) {
        const Slot& slot = oldSlots[k];
        if (slot.text == nullptr) {
            continue;
        }
        std::size_t i = std::size_t(slot.hash) & mask;
        while (table[i].text != nullptr) {
            i = (i + 1) & mask;
        }
        table[i] = slot;
    }
}

bool SeenTexts::insert(QByteArrayView utf8) {
    const std::uint64_t hash = HashBytes(utf8);
    Slot* table = slots();
    const std::size_t mask = m_slotCount - 1;
    std::size_t i = std::size_t(hash) & mask;
    for (;; i = (i + 1) & mask) {
        const Slot& slot = table[i];
        if (slot.text == nullptr) {
            break;
        }
        if (slot.hash == hash && LengthOf(slot.text) == std::uint32_t(utf8.size()) &&
            std::memcmp(slot.text + 4, utf8.data(), std::size_t(utf8.size())) == 0) {
            return false;
        }
    }
    table[i] = Slot{hash, store(utf8)};
    ++m_count;
    // At most seven slots in ten are used, so probes stay short.
    if (m_count * 10 > m_slotCount * 7) {
        grow();
    }
    return true;
}

}  // namespace tallowin
