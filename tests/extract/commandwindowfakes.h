#pragma once

#include "support/extractionfixture.h"

namespace tallowin::testing {

// What the marker and text-set windows give a run besides its description: their own pointer.
// The run's markers and items are the fixture's `described`.
class CommandWindowRun : public ExtractionTest {
protected:
    // A context for a run started from the window.
    ExtractionContext windowContext(ResultSink* sink = nullptr) {
        ExtractionContext built = context(sink);
        built.pointer = &window;
        return built;
    }

    FakePointer window;  // the window's pointer
};

}  // namespace tallowin::testing
