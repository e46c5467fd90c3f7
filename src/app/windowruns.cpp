#include "app/windowruns.h"

#include <algorithm>

#include "app/appstate.h"
#include "extract/commandtable.h"

namespace tallowin {

bool WindowRuns::run(Command command, const Parts& parts, const QString& location) {
    LiveRun live(m_describe(command));
    m_going.push_back(&live);
    ExtractionContext context{parts.host, parts.platform, live};
    context.busy = parts.busy;
    context.pointer = parts.pointer;
    context.programEnding = &AppClosing;
    try {
        Extract(context, location);
    } catch (...) {
        m_going.erase(std::find(m_going.begin(), m_going.end(), &live));
        throw;
    }
    m_going.erase(std::find(m_going.begin(), m_going.end(), &live));
    return context.pastFileCheck;
}

void WindowRuns::refresh() {
    for (LiveRun* live : m_going) {
        live->update(m_describe(live->current().command));
    }
}

}  // namespace tallowin
