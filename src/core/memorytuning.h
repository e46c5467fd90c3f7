#pragma once

namespace tallowin {

// Lets freed large buffers (whole files, decoded texts) go back to the heap for reuse instead
// of to the system: every file of a run then reuses the memory of the one before, without
// the page faults and zeroing of fresh pages. Call once at start-up.
void KeepLargeBuffersForReuse();

// Gives the heap's free memory back to the system: after the results were cleared or rows
// removed, and before a new run, so that what a run held is not kept for the next.
void GiveFreeMemoryBack() noexcept;

// A few megabytes set aside so that running out of memory can still be told: holding takes it
// (unless it is held already, or there is no memory for it), releasing gives it back first
// thing when an allocation failed.
void HoldMemoryReserve() noexcept;
void ReleaseMemoryReserve() noexcept;

}  // namespace tallowin
