#include "cli/seentexts.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tallowin {

namespace {

constexpr std::size_t kFirstSlots = 1024;
// A slot holds its text's place plus one in its low bits (0 is an empty slot) and the top bits
// of the text's hash above it; the low bits of the hash pick the home slot.
constexpr int kPlaceBits = 40;
constexpr std::uint64_t kPlaceMask = (std::uint64_t(1) << kPlaceBits) - 1;
constexpr std::uint64_t kTagMask = ~kPlaceMask;

// The length as 7 bits a byte, lowest first, every byte but the last with its top bit set.
std::size_t EncodeLength(std::uint64_t length, unsigned char* bytes) {
    std::size_t size = 0;
    while (length >= 0x80) {
        bytes[size++] = static_cast<unsigned char>(length | 0x80);
        length >>= 7;
    }
    bytes[size++] = static_cast<unsigned char>(length);
    return size;
}

}  // namespace

ChunkedTexts::ChunkedTexts(int chunkShift)
    : m_chunkShift(chunkShift),
      m_chunkBytes(std::size_t(1) << chunkShift),
      m_chunkMask((std::uint64_t(1) << chunkShift) - 1) {}

void ChunkedTexts::clear() {
    std::vector<LargeMemory>().swap(m_chunks);
    std::vector<std::uint64_t>().swap(m_crossingHashes);
    m_used = 0;
}

std::size_t ChunkedTexts::bytesHeld() const {
    return m_chunks.size() * m_chunkBytes + m_crossingHashes.capacity() * sizeof(std::uint64_t);
}

void ChunkedTexts::makeRoom(std::uint64_t end) {
    while (std::uint64_t(m_chunks.size()) << m_chunkShift < end) {
        m_chunks.emplace_back(m_chunkBytes);
    }
}

void ChunkedTexts::write(const char* bytes, std::size_t size) {
    while (size > 0) {
        const std::size_t offset = std::size_t(m_used & m_chunkMask);
        const std::size_t part = std::min(size, m_chunkBytes - offset);
        std::memcpy(m_chunks[m_used >> m_chunkShift].data() + offset, bytes, part);
        bytes += part;
        size -= part;
        m_used += part;
    }
}

std::uint64_t ChunkedTexts::append(QByteArrayView text, std::uint64_t hash) {
    unsigned char header[10];
    const std::size_t headerSize = EncodeLength(std::uint64_t(text.size()), header);
    const std::uint64_t place = m_used;
    const std::uint64_t textPlace = place + headerSize;
    const std::uint64_t end = textPlace + std::uint64_t(text.size());
    if (end > kPlaces) {
        throw std::bad_alloc();
    }
    // Everything that can fail comes before the first byte is written.
    makeRoom(end);
    const bool crosses = !inOneChunk(textPlace, std::uint64_t(text.size()));
    if (crosses) {
        m_crossingHashes.reserve(m_crossingHashes.size() + 1);
    }
    write(reinterpret_cast<const char*>(header), headerSize);
    write(text.data(), std::size_t(text.size()));
    if (crosses) {
        m_crossingHashes.push_back(hash);
    }
    return place;
}

ChunkedTexts::Header ChunkedTexts::headerAt(std::uint64_t place) const {
    std::uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at(place++));
        length |= std::uint64_t(byte & 0x7f) << shift;
        if (byte < 0x80) {
            return {length, place};
        }
    }
}

std::uint64_t ChunkedTexts::hashAt(std::uint64_t place, std::uint64_t length,
                                   std::size_t& crossing) const {
    if (length == 0) {
        return HashBytes(QByteArrayView());
    }
    if (!inOneChunk(place, length)) {
        return m_crossingHashes[crossing++];
    }
    return HashBytes(at(place), std::size_t(length));
}

bool ChunkedTexts::holds(std::uint64_t place, QByteArrayView text) const {
    const Header header = headerAt(place);
    if (header.length != std::uint64_t(text.size())) {
        return false;
    }
    std::uint64_t from = header.textPlace;
    const char* bytes = text.data();
    std::size_t left = std::size_t(text.size());
    while (left > 0) {
        const std::size_t offset = std::size_t(from & m_chunkMask);
        const std::size_t part = std::min(left, m_chunkBytes - offset);
        if (std::memcmp(m_chunks[from >> m_chunkShift].data() + offset, bytes, part) != 0) {
            return false;
        }
        bytes += part;
        left -= part;
        from += part;
    }
    return true;
}

SeenTexts::SeenTexts(int chunkShift) : m_texts(chunkShift) {
    clear();
}

void SeenTexts::clear() {
    m_table = LargeMemory(kFirstSlots * sizeof(std::uint64_t));
    m_slotCount = kFirstSlots;
    m_count = 0;
    m_texts.clear();
}

std::size_t SeenTexts::emptySlotFor(std::uint64_t hash) const {
    const std::uint64_t* table = slots();
    const std::size_t mask = m_slotCount - 1;
    std::size_t i = std::size_t(hash) & mask;
    while (table[i] != 0) {
        i = (i + 1) & mask;
    }
    return i;
}

void SeenTexts::grow() {
    // The new table is only reserved address space until it is written, and the old one is
    // given back before that: the two are never resident together, and a failure to reserve
    // leaves the set as it was.
    LargeMemory larger(m_slotCount * 2 * sizeof(std::uint64_t));
    m_table = std::move(larger);
    m_slotCount *= 2;
    // Each text is placed a few texts after its home slot is fetched: the misses of these
    // random writes overlap instead of following one another (a third of the time of a run
    // went here without it).
    struct Entry {
        std::uint64_t hash;
        std::uint64_t place;
    };
    constexpr std::size_t kAhead = 16;
    Entry ahead[kAhead];
    std::size_t count = 0;
    std::uint64_t* table = slots();
    const std::size_t mask = m_slotCount - 1;
    auto settle = [&](const Entry& entry) {
        table[emptySlotFor(entry.hash)] = (entry.hash & kTagMask) | (entry.place + 1);
    };
    m_texts.forEach([&](std::uint64_t place, std::uint64_t hash) {
        Entry& entry = ahead[count++ % kAhead];
        if (count > kAhead) {
            settle(entry);
        }
        __builtin_prefetch(table + (std::size_t(hash) & mask), 1);
        entry = {hash, place};
    });
    for (std::size_t k = count > kAhead ? count - kAhead : 0; k < count; ++k) {
        settle(ahead[k % kAhead]);
    }
}

bool SeenTexts::insert(QByteArrayView utf8) {
    const std::uint64_t hash = HashBytes(utf8);
    const std::uint64_t tag = hash & kTagMask;
    const std::uint64_t* table = slots();
    const std::size_t mask = m_slotCount - 1;
    std::size_t i = std::size_t(hash) & mask;
    for (std::uint64_t slot = table[i]; slot != 0; slot = table[i]) {
        if ((slot & kTagMask) == tag && m_texts.holds((slot & kPlaceMask) - 1, utf8)) {
            return false;
        }
        i = (i + 1) & mask;
    }
    // At most four slots in five are used, so probes stay short. The table grows before the
    // text is stored, so a failure in either leaves the set as it was.
    if ((m_count + 1) * 5 > m_slotCount * 4) {
        grow();
        i = emptySlotFor(hash);
    }
    const std::uint64_t place = m_texts.append(utf8, hash);
    slots()[i] = tag | (place + 1);
    ++m_count;
    return true;
}

}  // namespace tallowin
