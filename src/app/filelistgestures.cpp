/*
 * An event filter on a list view and its viewport. It turns Delete and double-click into a remove
 * request, and it takes drops of local files and folders, reporting their paths after the drop has
 * finished. It also reorders rows while the left button is held: press records the row under the
 * pointer, each move or edge-scroll tick moves that row to the row under the pointer, and release
 * ends the drag. No row moves while the busy indicator shows the busy pointer, or once the dragged
 * row is at or beyond the list's published size.
 */
#include "app/filelistgestures.h"

#include <QAbstractItemView>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QUrl>
#include <algorithm>

#include "filelist/filelistcommands.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

constexpr int kEdgeScrollIntervalMs = 60;

// Only a list of local files and folders is taken, as the desktop offers them.
bool OffersFileList(const QMimeData* data) {
    // An empty URL list is refused, and a single non-local URL among local ones refuses the whole
    // drop.
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return false;
    }
    const QList<QUrl> urls = data->urls();
    return std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

QCursor LoadDragPointer(const QString& programFolder) {
    const QPixmap picture(programFolder + u"/drag.ico"_s);
    // When the picture is missing or unreadable, the vertical-resize pointer stands in.
    return picture.isNull() ? QCursor(Qt::SizeVerCursor) : QCursor(picture);
}

}  // namespace

FileListGestures::FileListGestures(QAbstractItemView* view, RowTableModel& list,
                                   const BusyIndicator& busy, const QString& programFolder)
    : QObject(view),
      m_view(view),
      m_list(list),
      m_busy(busy),
      m_viewport(view->viewport()),
      m_dragPointer(LoadDragPointer(programFolder)) {
    // Both the view and its viewport accept drops, and both get the filter, because keys reach the
    // view while mouse and drag events reach the viewport.
    m_view->setAcceptDrops(true);
    m_view->viewport()->setAcceptDrops(true);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_edgeScroll.setInterval(kEdgeScrollIntervalMs);
    // Each tick replays the last pointer position, so the list keeps scrolling while the mouse is
    // held still near an edge.
    connect(&m_edgeScroll, &QTimer::timeout, this, [this] { moveTowards(m_lastPosition); });
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this] { Q_EMIT removeSelectedAsked(); });
}

bool FileListGestures::eventFilter(QObject* watched, QEvent* event) {
    // Only Delete is consumed; every other key goes on to the view.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            Q_EMIT removeSelectedAsked();
            return true;
        }
        return false;
    }
    if (watched == m_viewport.data()) {
        return viewportEvent(event);
    }
    return false;
}

bool FileListGestures::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (OffersFileList(drag->mimeData())) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            // The event is always consumed, so the view's own drag handling never runs on the
            // list.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!OffersFileList(drop->mimeData())) {
                drop->ignore();
                return true;
            }
            QStringList paths;
            for (const QUrl& url : drop->mimeData()->urls()) {
                paths.append(url.toLocalFile());
            }
            drop->acceptProposedAction();
            // The desktop waits for the drop to finish; scanning a dropped folder happens
            // after it has been told so.
            QMetaObject::invokeMethod(
                this, [this, paths] { Q_EMIT pathsDropped(paths); }, Qt::QueuedConnection);
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                press(mouse->position().toPoint());
            }
            // Not consumed, so the view still selects the pressed row.
            return false;
        }
        case QEvent::MouseMove: {
            if (!m_mouseIsDown) {
                return false;
            }
            moveTowards(static_cast<QMouseEvent*>(event)->position().toPoint());
            // Consumed while the button is down, so the view does not extend its selection during
            // a row drag.
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                release();
            }
            return false;
        default:
            return false;
    }
}

void FileListGestures::press(const QPoint& position) {
    const QModelIndex item = m_view->indexAt(position);
    m_mouseIsDown = true;
    // A press on empty space gives -1, and later moves then do nothing but stop the timer.
    m_dragItem = item.isValid() ? item.row() : -1;
    m_lastPosition = position;
    if (m_dragItem >= 0) {
        m_view->viewport()->setCursor(m_dragPointer);
    }
}

void FileListGestures::moveTowards(const QPoint& position) {
    m_lastPosition = position;
    RowTableModel& list = m_list;
    // This check also covers a row that has left the list during the drag; the timer stops, so no
    // tick touches it.
    if (!m_mouseIsDown || m_dragItem < 0 || m_dragItem >= list.publishedSize() ||
        m_busy.isBusyPointer()) {
        m_edgeScroll.stop();
        return;
    }
    // Held above or below the list, the row at its edge is the target.
    const QRect area = m_view->viewport()->rect();
    // Example: with a viewport 200 pixels high, a pointer at y=250 probes y=199, which is the
    // bottom visible row.
    const QPoint probe(std::clamp(position.x(), area.left(), area.right()),
                       std::clamp(position.y(), area.top(), area.bottom()));
    const QModelIndex target = m_view->indexAt(probe);
    if (target.isValid() && target.row() != m_dragItem) {
        // The dragged row follows the pointer, so the next move compares against its new place.
        MoveFileRow(list.list(), m_dragItem, target.row());
        m_dragItem = target.row();
        m_view->setCurrentIndex(list.index(m_dragItem, 0));
    }
    scrollNearEdge(position);
}

void FileListGestures::scrollNearEdge(const QPoint& position) {
    const RowTableModel& list = m_list;
    const QRect area = m_view->viewport()->rect();
    const QRect row = m_view->visualRect(list.index(m_dragItem, 0));
    // The edge band is one row high, but never less than 8 pixels; with 20-pixel rows it is the
    // top or bottom 20 pixels.
    const int margin = std::max(row.height(), 8);
    // Scrolls one row beyond the dragged row, and the timer repeats this every 60 ms while the
    // pointer stays in the band.
    if (position.y() < area.top() + margin && m_dragItem > 0) {
        m_view->scrollTo(list.index(m_dragItem - 1, 0));
    } else if (position.y() > area.bottom() - margin && m_dragItem + 1 < list.publishedSize()) {
        m_view->scrollTo(list.index(m_dragItem + 1, 0));
    } else {
        // Outside both bands, or at the first or last row, scrolling stops.
        m_edgeScroll.stop();
        return;
    }
    if (!m_edgeScroll.isActive()) {
        m_edgeScroll.start();
    }
}

void FileListGestures::release() {
    // Release stops the scrolling and gives back the viewport's default pointer, whether or not a
    // row was dragged.
    m_mouseIsDown = false;
    m_edgeScroll.stop();
    m_view->viewport()->unsetCursor();
}

}  // namespace tallowin
