#pragma once

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include "app/rowtablemodel.h"
#include "platform/roles.h"

class QAbstractItemView;

namespace tallowin {

// The mouse and keyboard gestures of the input file list: files and folders dropped from
// the desktop, the Delete key, and moving a row up or down by dragging it with the button
// held. The list scrolls while the dragged row is held near its own top or bottom edge.
class FileListGestures final : public QObject {
    Q_OBJECT

public:
    // Rows are moved in the list `list` shows unless `busy` shows the busy pointer; `programFolder`
    // holds the pointer picture of a drag.
    FileListGestures(QAbstractItemView* view, RowTableModel& list, const BusyIndicator& busy,
                     const QString& programFolder);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // A double click or the Delete key on the list.
    void removeSelectedAsked();
    // Files and folders were dropped on the list.
    void pathsDropped(const QStringList& paths);

private:
    bool viewportEvent(QEvent* event);
    void press(const QPoint& position);
    void moveTowards(const QPoint& position);
    void release();
    void scrollNearEdge(const QPoint& position);

    QAbstractItemView* m_view;
    RowTableModel& m_list;
    const BusyIndicator& m_busy;
    // Compared with the watched object only, so events sent while the list is being torn
    // down never call into it.
    QPointer<QWidget> m_viewport;
    QCursor m_dragPointer;
    QTimer m_edgeScroll;
    QPoint m_lastPosition;
    bool m_mouseIsDown = false;
    int m_dragItem = -1;
};

}  // namespace tallowin
