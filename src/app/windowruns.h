#pragma once

#include <functional>
#include <vector>

#include "extract/extractionrun.h"
#include "extract/rundescription.h"

namespace tallowin {

// The runs the windows have going. Each takes its description from the controls when it
// begins and again whenever the user changes a text, a marker, an item or an option while it
// goes on (refresh), so an edit counts from the run's next line. Runs can nest: a command
// started from a window while another window's run yields has a description of its own.
class WindowRuns final {
public:
    // The description of `command` as the controls stand now.
    using Describe = std::function<RunDescription(Command command)>;

    explicit WindowRuns(Describe describe) : m_describe(std::move(describe)) {}

    // What runs besides the description: the context's other parts.
    struct Parts {
        ExtractionHost& host;
        Platform& platform;
        bool* busy = nullptr;              // the window's flag shared by its runs
        BusyIndicator* pointer = nullptr;  // null for the host's pointer
    };

    // Runs `command` (see Extract); `location` names the handler in error reports. Answers
    // whether the run got past the busy test and the file-list check.
    bool run(Command command, const Parts& parts, const QString& location);

    // Every run going on takes its description anew.
    void refresh();

private:
    Describe m_describe;
    std::vector<LiveRun*> m_going;
};

}  // namespace tallowin
