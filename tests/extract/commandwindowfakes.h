#pragma once

#include <QString>
#include <QStringList>

#include "core/failure.h"
#include "core/listviewmodel.h"
#include "extract/betweenmarkers.h"
#include "extract/textsets.h"

namespace tallowin::testing {

// The marker window without widgets.
class FakeMarkerWindow final : public MarkerWindow {
public:
    QString startMarker() const override { return start; }
    QString endMarker() const override { return end; }
    void setBusyPointer(bool busy) override { busyPointer = busy; }
    bool programEnding() const override { return ending; }

    QString start;
    QString end;
    bool busyPointer = false;
    bool ending = false;
};

// An item list whose items cannot be read while `failing` is set.
class FailingTextSetList final : public TextSetList {
public:
    explicit FailingTextSetList(QStringList items) : m_list(std::move(items)) {}
    qsizetype itemCount() const override { return m_list.itemCount(); }
    QString itemAt(qsizetype position) const override {
        if (failing) {
            throw Failure(QStringLiteral("The item list cannot be read"));
        }
        return m_list.itemAt(position);
    }
    void appendItem(const QString& item) override { m_list.appendItem(item); }
    quint64 revision() const override { return m_list.revision() + m_touches; }
    // Tells a run that the list changed, so it reads the items again.
    void touch() { ++m_touches; }

    bool failing = false;

private:
    MemoryTextSetList m_list;
    quint64 m_touches = 0;
};

// The text-set window without widgets; its list is `items` unless `list` points elsewhere.
class FakeTextSetWindow final : public TextSetWindow {
public:
    TextSetList& textSet() override { return list != nullptr ? *list : items; }
    void setBusyPointer(bool busy) override { busyPointer = busy; }
    void closeWindow() override { ++closeRequests; }
    bool programEnding() const override { return ending; }

    MemoryTextSetList items;
    TextSetList* list = nullptr;
    bool busyPointer = false;
    int closeRequests = 0;
    bool ending = false;
};

}  // namespace tallowin::testing
