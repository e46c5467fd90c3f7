#pragma once

#include <QString>

#include "extract/betweenmarkers.h"
#include "extract/textsets.h"

namespace tallowin {

// The marker window's part in "between": the two markers from the command line.
class CliMarkerWindow final : public MarkerWindow {
public:
    CliMarkerWindow(QString startMarker, QString endMarker)
        : m_start(std::move(startMarker)), m_end(std::move(endMarker)) {}
    QString startMarker() const override { return m_start; }
    QString endMarker() const override { return m_end; }
    void setBusyPointer(bool) override {}

private:
    QString m_start;
    QString m_end;
};

// The text-set window's part in "textset": the items gathered from the command line.
class CliTextSetWindow final : public TextSetWindow {
public:
    TextSetList& textSet() override { return m_items; }
    MemoryTextSetList& items() { return m_items; }
    void setBusyPointer(bool) override {}
    void closeWindow() override {}

private:
    MemoryTextSetList m_items;
};

}  // namespace tallowin
