#include "app/windowruns.h"

#include <algorithm>

#include "app/appstate.h"
#include "extract/commandtable.h"

namespace tallowin {

bool WindowRuns::run(Command command, const Parts& parts, const QString& location) {
    LiveRun live(m_describe(command));
    // The run takes the window's edits while it goes on, and none after it ends (also by an
    // exception).
    struct Going {
        std::vector<LiveRun*>& going;
        LiveRun* live;
        ~Going() { going.erase(std::find(going.begin(), going.end(), live)); }
    };
    m_going.push_back(&live);
    const Going registered{m_going, &live};
    ExtractionContext context{parts.host, parts.platform, live};
    context.busy = parts.busy;
    context.pointer = parts.pointer;
    context.programEnding = &AppClosing;
    Extract(context, location);
    return context.pastFileCheck;
}

void WindowRuns::refresh() {
    for (LiveRun* live : m_going) {
        live->update(m_describe(live->current().command));
    }
}

}  // namespace tallowin
