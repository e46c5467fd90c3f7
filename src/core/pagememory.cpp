/*
 * Hands out large blocks as private anonymous mappings on Unix and from malloc elsewhere, throwing
 * std::bad_alloc on failure; ReleasePages ignores null and must get the byte count the block was
 * allocated with, since munmap frees by range.
 */
#include "core/pagememory.h"

#include <QtGlobal>
#include <cstdlib>
#include <new>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#endif

namespace tallowin {

void* AllocatePages(std::size_t bytes) {
#if defined(Q_OS_UNIX)
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return pages;
#else
    void* pages = std::malloc(bytes);
    if (pages == nullptr) {
        throw std::bad_alloc();
    }
    return pages;
#endif
}

void ReleasePages(void* pages, std::size_t bytes) {
    if (pages == nullptr) {
        return;
    }
#if defined(Q_OS_UNIX)
    munmap(pages, bytes);
#else
    Q_UNUSED(bytes);
    std::free(pages);
#endif
}

}  // namespace tallowin
