#pragma once

namespace tallowin {

// True once the main window has begun to close; the other windows then close for real
// instead of hiding.
inline bool AppClosing = false;

}  // namespace tallowin
