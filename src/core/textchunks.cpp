#include "core/textchunks.h"

#include <utility>

#include "core/failure.h"
#include "core/largememory.h"

using namespace Qt::StringLiterals;

namespace tallowin {

char* TextChunks::startChunk(std::size_t capacity, std::size_t used) {
    if (m_chunks.size() >= (std::size_t(1) << kChunkBits)) {
        throw Failure(u"The results table cannot hold more text"_s);
    }
    m_chunks.push_back({static_cast<char*>(AllocatePages(capacity)), capacity, used});
    return m_chunks.back().data;
}

char* TextChunks::reserve(std::size_t size, std::uint64_t& place) {
    if (size > kChunkBytes / 8) {
        char* own = startChunk(size, size);
        place = std::uint64_t(m_chunks.size() - 1) << kOffsetBits;
        return own;
    }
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
    m_chunks = {};
    m_current = 0;
}

void TextChunks::swap(TextChunks& other) noexcept {
    std::swap(m_chunks, other.m_chunks);
    std::swap(m_current, other.m_current);
}

qsizetype TextChunks::bytesHeld() const {
    qsizetype bytes = 0;
    for (const Chunk& chunk : m_chunks) {
        bytes += qsizetype(chunk.capacity);
    }
    return bytes;
}

}  // namespace tallowin
