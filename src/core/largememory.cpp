#include "core/largememory.h"

#include <new>
#include <utility>

#if defined(__unix__)
#include <sys/mman.h>
#else
#include <cstdlib>
#endif

namespace tallowin {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

}  // namespace

void* AllocatePages(std::size_t bytes) {
#if defined(__unix__)
    void* memory =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        throw std::bad_alloc();
    }
#if defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage) {
        ::madvise(memory, bytes, MADV_HUGEPAGE);
    }
#endif
    return memory;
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
