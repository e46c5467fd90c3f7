#pragma once

namespace tallowin {

// Lets freed large buffers (whole files, decoded texts) go back to the heap for reuse instead
// of to the system: every file of a run then reuses the memory of the one before, without
// the page faults and zeroing of fresh pages. Call once at start-up.
void KeepLargeBuffersForReuse();

}  // namespace tallowin
