/*
 * Sorts the found item numbers ascending for FoundItems::sorted(), out of line.
 */
#include "extract/founditems.h"

#include <algorithm>

namespace tallowin {

void FoundItems::sort() {
    std::sort(m_found.begin(), m_found.end());
}

}  // namespace tallowin
