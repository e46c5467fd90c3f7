#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <vector>

#include "core/largememory.h"
#include "core/textindex.h"  // HashBytes

namespace tallowin {

// The set of results already printed, for "--dedupe": each distinct text is kept once as its
// UTF-8 bytes in large chunks, with a 16-byte slot in an open-addressing table, so memory stays
// close to the bytes of the distinct results.
class SeenTexts {
public:
    SeenTexts();
    // Adds the text unless an equal one is there; answers whether it was new.
    bool insert(QByteArrayView utf8);
    void clear();
    std::size_t size() const { return m_count; }
    // The memory the set holds: its table and the chunks of texts.
    std::size_t bytesHeld() const { return m_table.size() + m_chunkBytes; }

private:
    struct Slot {
        std::uint64_t hash;
        const char* text;  // a 4-byte length, then the bytes; null: empty slot
    };
    Slot* slots() const { return reinterpret_cast<Slot*>(m_table.data()); }
    const char* store(QByteArrayView utf8);
    void grow();

    LargeMemory m_table;  // zero-filled: every slot starts empty
    std::size_t m_slotCount = 0;
    std::size_t m_count = 0;
    std::vector<LargeMemory> m_chunks;
    std::size_t m_chunkBytes = 0;
    char* m_free = nullptr;
    std::size_t m_freeLeft = 0;
};

}  // namespace tallowin
