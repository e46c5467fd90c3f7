/*
 * Helpers that give the windows a shared look and behaviour: the form and some of its child
 * widgets painted in the button-face colour, a hand pointer over push buttons, short message-box
 * captions, tab chains, twip-to-pixel conversion and a read-only report list set up one way. Each
 * function acts only on what it is given and keeps no state between calls. FocusableInReadingOrder
 * returns the same QWidgetList type that ChainTabOrder takes, so a grid's focusable widgets can be
 * chained in reading order in one step.
 */
#include "app/windowlook.h"

#include <QGridLayout>

#include "app/reportlistview.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

void PaintButtonFace(QWidget* widget, const QColor& face) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, face);
    widget->setPalette(palette);
    // Without auto-fill, Qt does not paint the palette's Window colour behind the widget, so the
    // colour set above would not show.
    widget->setAutoFillBackground(true);
}

}  // namespace

void ApplyFormBackColor(QWidget* window) {
    // The colour is read once from the window before anything is repainted, so every child gets
    // the same face colour even after the window's own palette changes.
    const QColor face = window->palette().color(QPalette::Button);
    PaintButtonFace(window, face);
    // findChildren searches recursively by default, so widgets nested inside group boxes and other
    // containers are painted too, not only direct children.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (qobject_cast<QCheckBox*>(child) || qobject_cast<QRadioButton*>(child) ||
            qobject_cast<QGroupBox*>(child) || qobject_cast<QLabel*>(child)) {
            PaintButtonFace(child, face);
        }
    }
}

QCursor LoadHandPointer(const QString& programFolder) {
    const QString path = programFolder + u"/HAND-M.CUR"_s;
    // A file that is missing or does not load as a picture falls back to Qt's built-in pointing
    // hand, so the caller always gets a usable cursor.
    if (QFileInfo::exists(path)) {
        QPixmap picture(path);
        if (!picture.isNull()) {
            return QCursor(picture);
        }
    }
    return QCursor(Qt::PointingHandCursor);
}

void ApplyHandPointer(QWidget* window, const QCursor& hand) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        button->setCursor(hand);
    }
}

QString SetShortTitle(const QString& title) {
    QString s = title;
    // The do-while drops at least one word even from a short title: "Open a file" has its last
    // space at 6 and becomes "Open a", which is already 40 characters or fewer, so the loop stops.
    do {
        const qsizetype space = s.lastIndexOf(u' ');
        // With no space left, the loop stops and whatever remains is returned, even if it is still
        // longer than 40 characters.
        if (space < 0) {
            break;
        }
        s.truncate(space);
    } while (s.size() > 40);
    return s;
}

void ChainTabOrder(const QWidgetList& order) {
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

int TwipsToPixels(int twips, const QWidget* widget) {
    // With no widget, 96 dpi is assumed, so the result is exactly twips divided by 15.
    const int dpi = widget != nullptr ? widget->logicalDpiX() : 96;
    // At 96 dpi, 1440 twips give 1440*96/1440 = 96 pixels, and at 144 dpi they give 144. Integer
    // division truncates, so 14 twips become 0 pixels at 96 dpi.
    return twips * dpi / (15 * 96);
}

QWidgetList FocusableInReadingOrder(const QGridLayout* grid) {
    QWidgetList widgets;
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QLayoutItem* item = grid->itemAtPosition(row, column);
            QWidget* widget = item != nullptr ? item->widget() : nullptr;
            // Only the TabFocus bit is tested, so StrongFocus and WheelFocus widgets are taken and
            // ClickFocus or NoFocus ones are not. A widget spanning several cells is returned at
            // every cell it covers, and contains() keeps it only at the first cell reached in
            // reading order.
            if (widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) &&
                !widgets.contains(widget)) {
                widgets.append(widget);
            }
        }
    }
    return widgets;
}

ReportListView* MakeReportList(const QString& name, QAbstractItemModel* model,
                               const QString& tooltip) {
    // The view is created without a parent. The caller must put it into a layout or give it a
    // parent, or it is never shown or freed.
    auto* view = new ReportListView;
    view->setObjectName(name);
    view->setModel(model);
    view->setAlternatingRowColors(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setToolTip(tooltip);
    return view;
}

}  // namespace tallowin
