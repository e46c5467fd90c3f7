#pragma once

#include <cstddef>

namespace tallowin {

// Large blocks taken straight from the system and given straight back, so that a store
// that is cleared returns its memory whatever the heap's thresholds are (the program keeps
// blocks of up to 32 MiB in the heap for reuse). Throws std::bad_alloc when there is none.
void* AllocatePages(std::size_t bytes);
void ReleasePages(void* pages, std::size_t bytes);

}  // namespace tallowin
