#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <vector>

#include "core/largememory.h"
#include "core/textindex.h"  // HashBytes

namespace tallowin {

// Texts kept one after the other as a length (7 bits a byte, the last byte below 128) and their
// bytes, in chunks of equal size that a text may cross, so no chunk has an unused end. A text is
// named by its place: the offset of its length in the store.
class ChunkedTexts final {
public:
    // `chunkShift`: the chunks hold 2^chunkShift bytes (small chunks are for tests).
    explicit ChunkedTexts(int chunkShift);

    // Appends the text (its hash given) and answers its place. Throws std::bad_alloc when there
    // is no memory, or past kPlaces bytes; the store is unchanged then.
    std::uint64_t append(QByteArrayView text, std::uint64_t hash);
    bool holds(std::uint64_t place, QByteArrayView text) const;
    // Calls `visit(place, hash)` for every text, in the order they were appended.
    template <class Visit>
    void forEach(Visit&& visit) const;
    void clear();
    std::size_t bytesHeld() const;

    static constexpr std::uint64_t kPlaces = (std::uint64_t(1) << 40) - 1;

private:
    struct Header {
        std::uint64_t length;
        std::uint64_t textPlace;
    };
    Header headerAt(std::uint64_t place) const;
    const char* at(std::uint64_t place) const {
        return m_chunks[place >> m_chunkShift].data() + (place & m_chunkMask);
    }
    bool inOneChunk(std::uint64_t place, std::uint64_t length) const {
        return length == 0 || (place & m_chunkMask) + length <= m_chunkBytes;
    }
    std::uint64_t hashAt(std::uint64_t place, std::uint64_t length, std::size_t& crossing) const;
    void makeRoom(std::uint64_t end);
    void write(const char* bytes, std::size_t size);

    int m_chunkShift;
    std::size_t m_chunkBytes;
    std::uint64_t m_chunkMask;
    std::vector<LargeMemory> m_chunks;
    std::uint64_t m_used = 0;
    // The hashes of the texts that cross from one chunk into the next, in store order: the
    // table is rebuilt from the store, and hashing only whole texts needs no copy of them.
    std::vector<std::uint64_t> m_crossingHashes;
};

template <class Visit>
void ChunkedTexts::forEach(Visit&& visit) const {
    std::size_t crossing = 0;
    for (std::uint64_t place = 0; place < m_used;) {
        const Header header = headerAt(place);
        visit(place, hashAt(header.textPlace, header.length, crossing));
        place = header.textPlace + header.length;
    }
}

// The set of results already printed, for "--dedupe". Each distinct text is kept once in a
// ChunkedTexts store; an open-addressing table of 8-byte slots (24 bits of the text's hash
// above its place in the store) finds it. At most four slots in five are used, and the table
// doubles by being rebuilt from the store after the old one is given back, so the set holds
// the bytes of its texts, one length byte for short ones and at most 20 bytes of slots a text.
class SeenTexts final {
public:
    static constexpr int kChunkShift = 23;  // chunks of 8 MiB

    explicit SeenTexts(int chunkShift = kChunkShift);
    // Adds the text unless an equal one is there; answers whether it was new. Throws
    // std::bad_alloc when there is no memory; the set is unchanged then.
    bool insert(QByteArrayView utf8);
    void clear();
    std::size_t size() const { return m_count; }
    // The memory the set holds: its table and the chunks of texts.
    std::size_t bytesHeld() const { return m_table.size() + m_texts.bytesHeld(); }
    std::size_t slotCount() const { return m_slotCount; }

private:
    std::uint64_t* slots() const { return reinterpret_cast<std::uint64_t*>(m_table.data()); }
    std::size_t emptySlotFor(std::uint64_t hash) const;
    void grow();

    ChunkedTexts m_texts;
    LargeMemory m_table;  // zero-filled: every slot starts empty
    std::size_t m_slotCount = 0;
    std::size_t m_count = 0;
};

}  // namespace tallowin
