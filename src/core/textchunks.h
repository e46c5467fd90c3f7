#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tallowin {

// The bytes of many texts packed one after another into chunks of 2 MiB taken straight
// from the system, so that clearing gives them back. A text longer than an eighth of a
// chunk gets a chunk of its own, which bounds what is left unused at a chunk's end.
class TextChunks final {
public:
    static constexpr int kOffsetBits = 21;
    static constexpr int kChunkBits = 23;
    // A place takes this many bits: the chunk, then the offset in it.
    static constexpr int kPlaceBits = kOffsetBits + kChunkBits;

    TextChunks() = default;
    ~TextChunks() { clear(); }
    TextChunks(const TextChunks&) = delete;
    TextChunks& operator=(const TextChunks&) = delete;

    // Room for `size` (> 0) bytes, and where it is.
    char* reserve(std::size_t size, std::uint64_t& place);
    const char* at(std::uint64_t place) const {
        return m_chunks[size_t(place >> kOffsetBits)].data + (place & kOffsetMask);
    }
    void clear();
    void swap(TextChunks& other) noexcept;
    qsizetype bytesHeld() const { return qsizetype(m_bytesHeld); }

private:
    static constexpr std::size_t kChunkBytes = std::size_t(1) << kOffsetBits;
    static constexpr std::uint64_t kOffsetMask = kChunkBytes - 1;

    struct Chunk {
        char* data = nullptr;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };
    char* startChunk(std::size_t capacity, std::size_t used);

    std::vector<Chunk> m_chunks;
    std::size_t m_current = 0;  // where short texts go; m_chunks.size() for none
    std::size_t m_bytesHeld = 0;
};

}  // namespace tallowin
