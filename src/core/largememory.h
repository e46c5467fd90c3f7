#pragma once

#include <cstddef>

namespace tallowin {

// Zero-filled blocks taken straight from the system and given straight back, so a store that is
// cleared returns its memory whatever the heap's thresholds are (the program keeps heap blocks of
// up to 32 MiB for reuse). Blocks of 2 MiB and more are backed by huge pages where the system
// offers them. Throws std::bad_alloc when there is no memory.
void* AllocatePages(std::size_t bytes);
void ReleasePages(void* pages, std::size_t bytes);

// Zero-filled memory for large tables and arenas, taken straight from the operating system and
// backed by huge pages where the system offers them: a fresh 4 KiB page costs a fault each, and
// on virtual machines those faults were most of the time spent filling a large table.
class LargeMemory {
public:
    LargeMemory() = default;
    explicit LargeMemory(std::size_t bytes);
    ~LargeMemory();
    LargeMemory(LargeMemory&& other) noexcept;
    LargeMemory& operator=(LargeMemory&& other) noexcept;
    LargeMemory(const LargeMemory&) = delete;
    LargeMemory& operator=(const LargeMemory&) = delete;

    char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    void release();

    char* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace tallowin
