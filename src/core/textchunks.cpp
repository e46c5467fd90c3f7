/*
 * Packs the bytes of many texts into chunks taken from AllocatePages. Each reservation answers a
 * place that packs the chunk index into the upper bits and the offset into the low 21 bits; at()
 * reverses this. clear returns every chunk's pages.
 */
#include "core/textchunks.h"

#include <utility>

#include "core/failure.h"
#include "core/largememory.h"

using namespace Qt::StringLiterals;

namespace tallowin {

char* TextChunks::startChunk(std::size_t capacity, std::size_t used) {
    // The chunk index must fit in kChunkBits, or places would overflow their 44 bits.
    if (m_chunks.size() >= (std::size_t(1) << kChunkBits)) {
        throw Failure(u"The results table cannot hold more text"_s);
    }
    // Room for the chunk's entry first, so a failure leaves no pages behind.
    m_chunks.reserve(m_chunks.size() + 1);
    m_chunks.push_back({static_cast<char*>(AllocatePages(capacity)), capacity, used});
    m_bytesHeld += capacity;
    return m_chunks.back().data;
}

char* TextChunks::reserve(std::size_t size, std::uint64_t& place) {
    // Above 256 KiB (2 MiB / 8) a text gets its own chunk at offset 0, marked full, while
    // m_current keeps pointing at the shared chunk.
    if (size > kChunkBytes / 8) {
        char* own = startChunk(size, size);
        place = std::uint64_t(m_chunks.size() - 1) << kOffsetBits;
        return own;
    }
    // With no current chunk (m_current equals the count), or too little room left, a fresh chunk
    // is started and the rest of the old one stays unused.
    if (m_current >= m_chunks.size() ||
        m_chunks[m_current].capacity - m_chunks[m_current].used < size) {
        startChunk(kChunkBytes, 0);
        m_current = m_chunks.size() - 1;
    }
    Chunk& chunk = m_chunks[m_current];
    place = std::uint64_t(m_current) << kOffsetBits | chunk.used;
    char* start = chunk.data + chunk.used;
    chunk.used += size;
    return start;
}

void TextChunks::clear() {
    for (const Chunk& chunk : m_chunks) {
        ReleasePages(chunk.data, chunk.capacity);
    }
    // Assigning {} also frees the vector's own storage.
    m_chunks = {};
    m_current = 0;
    m_bytesHeld = 0;
}

void TextChunks::swap(TextChunks& other) noexcept {
    std::swap(m_chunks, other.m_chunks);
    std::swap(m_current, other.m_current);
    std::swap(m_bytesHeld, other.m_bytesHeld);
}

}  // namespace tallowin
