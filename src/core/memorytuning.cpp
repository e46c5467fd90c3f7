#include "core/memorytuning.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tallowin {

namespace {

constexpr std::size_t kReserveBytes = std::size_t(8) << 20;
void* g_reserve = nullptr;

}  // namespace

void KeepLargeBuffersForReuse() {
#if defined(__GLIBC__)
    // 32 MiB is the largest threshold the allocator accepts on 64-bit systems.
    constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, 2 * kLargestHeapBlock);
    // Without a top pad the heap still gives back and refaults its top on every file.
    mallopt(M_TOP_PAD, 2 * kLargestHeapBlock);
#endif
}

void GiveFreeMemoryBack() noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void HoldMemoryReserve() noexcept {
    if (g_reserve == nullptr) {
        // Never touched, so it costs address space only until it is needed.
        g_reserve = std::malloc(kReserveBytes);
    }
}

void ReleaseMemoryReserve() noexcept {
    std::free(g_reserve);
    g_reserve = nullptr;
}

}  // namespace tallowin
