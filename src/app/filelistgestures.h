#pragma once

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QAbstractItemView;

namespace tallowin {

class Form1;

// The mouse and keyboard gestures of the input file list: files and folders dropped from
// the desktop, the Delete key, and moving a row up or down by dragging it with the button
// held. The list scrolls while the dragged row is held near its own top or bottom edge.
class FileListGestures final : public QObject {
    Q_OBJECT

public:
    FileListGestures(Form1& form, QAbstractItemView* view);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool viewportEvent(QEvent* event);
    void press(const QPoint& position);
    void moveTowards(const QPoint& position);
    void release();
    void scrollNearEdge(const QPoint& position);

    Form1& m_form;
    QAbstractItemView* m_view;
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
