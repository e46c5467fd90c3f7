#pragma once

#include <QtGlobal>

#include "platform/services.h"

namespace tallowin {

// Processes pending events only when a time slice (15 ms unless set) has passed since the
// last time, so a yield per line costs next to nothing. A slice of 0 yields at every call.
class TimeSlicedYield final : public EventYield {
public:
    explicit TimeSlicedYield(int sliceMs = 15);
    int slice() const { return m_sliceMs; }
    void yield() override;
    void waitBriefly() override;

private:
    int m_sliceMs;
    qint64 m_lastPassMs;
};

// For front-ends without a window system.
class NoEventYield final : public EventYield {
public:
    void yield() override {}
};

}  // namespace tallowin
