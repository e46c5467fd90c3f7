#pragma once

#include <QtGlobal>

namespace tallowin {

// The environment variable that sets how many bytes the results of a run may hold, instead
// of what the system has room for (tests, or a user who wants a lower bound).
inline constexpr char kMemoryBudgetVariable[] = "TALLOWIN_MEMORY_BUDGET";

// How many more bytes this process may take: the least of what the system reports as
// available, what its control group's limit leaves and what its address-space limit leaves;
// -1 when none of these can be read.
qsizetype MemoryHeadroom();

// How far the results of one run may grow before the program would run short of memory.
// Taken when the run begins from the headroom less a margin for everything else the program
// needs (reading, copying, the window); looked at again every so many megabytes of growth,
// so that memory taken meanwhile by others counts too.
class MemoryBudget final {
public:
    // `heldAtStart`: what the results hold when the run begins.
    explicit MemoryBudget(qsizetype heldAtStart);

    // False once results holding `held` bytes are more than the budget allows.
    bool allows(qsizetype held) {
        if (held >= m_nextLook) {
            lookAgain(held);
        }
        return held <= m_limit;
    }
    qsizetype limit() const { return m_limit; }

private:
    void lookAgain(qsizetype held);

    qsizetype m_limit = 0;
    qsizetype m_margin = 0;
    qsizetype m_nextLook = 0;
};

}  // namespace tallowin
