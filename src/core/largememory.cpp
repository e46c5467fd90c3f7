#include "core/largememory.h"

#include <new>
#include <utility>

#if defined(__unix__)
#include <sys/mman.h>
#else
#include <cstdlib>
#include <cstring>
#endif

namespace tallowin {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

}  // namespace

LargeMemory::LargeMemory(std::size_t bytes) : m_size(bytes) {
    if (bytes == 0) {
        return;
    }
#if defined(__unix__)
    // Sizes of whole huge pages, so the last one can be a huge page too.
    const std::size_t mapped =
        bytes >= kHugePage ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
    void* memory =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        throw std::bad_alloc();
    }
#if defined(MADV_HUGEPAGE)
    if (mapped >= kHugePage) {
        ::madvise(memory, mapped, MADV_HUGEPAGE);
    }
#endif
    m_data = static_cast<char*>(memory);
    m_size = mapped;
#else
    m_data = static_cast<char*>(std::calloc(bytes, 1));
    if (m_data == nullptr) {
        throw std::bad_alloc();
    }
#endif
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
    if (m_data == nullptr) {
        return;
    }
#if defined(__unix__)
    ::munmap(m_data, m_size);
#else
    std::free(m_data);
#endif
    m_data = nullptr;
    m_size = 0;
}

}  // namespace tallowin
