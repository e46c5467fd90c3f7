/*
 * Hands out zero-filled memory mapped straight from the system on Unix, or from calloc elsewhere,
 * and gives it back with munmap or free. On Unix, requests of at least 2 MiB are mapped with 2 MiB
 * of slack, trimmed so the block starts on a 2 MiB boundary, and advised as huge pages where
 * MADV_HUGEPAGE exists. LargeMemory owns one such block, rounds large sizes up to whole 2 MiB
 * multiples, and releases it on destruction or move-assignment; a moved-from object holds nothing.
 */
#include "core/largememory.h"

#include <cstdint>
#include <new>
#include <utility>

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#else
#include <cstdlib>
#endif

namespace tallowin {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

}  // namespace

void* AllocatePages(std::size_t bytes) {
#if defined(__unix__)
    if (bytes < kHugePage) {
        void* memory =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            throw std::bad_alloc();
        }
        return memory;
    }
    // A huge page needs an aligned place: map a little more, then give back the edges.
    const std::size_t mapped = bytes + kHugePage;
    void* memory =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    // Rounds start up to the next 2 MiB boundary: a mapping at 3 MiB gives 4 MiB, and the 1 MiB
    // below it is unmapped; mapping bytes plus 2 MiB leaves at least `bytes` after the aligned
    // start.
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    if (aligned > start) {
        ::munmap(memory, aligned - start);
    }
    const std::uintptr_t end = start + mapped;
    const auto pageSize = std::size_t(::sysconf(_SC_PAGESIZE));
    // The kept block ends on a system page boundary, so the tail handed to munmap starts
    // page-aligned.
    const std::uintptr_t used = (aligned + bytes + pageSize - 1) & ~std::uintptr_t(pageSize - 1);
    if (end > used) {
        ::munmap(reinterpret_cast<void*>(used), end - used);
    }
#if defined(MADV_HUGEPAGE)
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
#else
    void* memory = std::calloc(bytes, 1);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
#endif
}

void ReleasePages(void* pages, std::size_t bytes) {
    if (pages == nullptr) {
        return;
    }
#if defined(__unix__)
    ::munmap(pages, bytes);
#else
    (void)bytes;
    std::free(pages);
#endif
}

LargeMemory::LargeMemory(std::size_t bytes) {
    if (bytes == 0) {
        return;
    }
    // Whole huge pages, so the last one can be a huge page too.
    m_size = bytes >= kHugePage ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
    m_data = static_cast<char*>(AllocatePages(m_size));
}

LargeMemory::~LargeMemory() {
    release();
}

// The source is left null and empty, so its destructor's release has nothing to unmap.
LargeMemory::LargeMemory(LargeMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

LargeMemory& LargeMemory::operator=(LargeMemory&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void LargeMemory::release() {
    ReleasePages(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

}  // namespace tallowin
