#include "core/memorytuning.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tallowin {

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

}  // namespace tallowin
