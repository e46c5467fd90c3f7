#pragma once

#include <QCursor>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QAbstractItemModel;
class QGridLayout;

namespace tallowin {

class ReportListView;

// Sets the window and its check boxes, radio buttons, frames and labels to the button-face
// colour, as the optional skin file asks.
void ApplyFormBackColor(QWidget* window);

// The pointer shown over push buttons: "HAND-M.CUR" from the program folder when it exists
// and loads, the platform's hand pointer otherwise.
QCursor LoadHandPointer(const QString& programFolder);

// Gives every push button of the window the hand pointer.
void ApplyHandPointer(QWidget* window, const QCursor& hand);

// The caption of message boxes without their own: the title cut by whole words to at most
// 40 characters, at least once; a title without any space is kept whole.
QString SetShortTitle(const QString& title);

// Tab moves through the widgets in the given order.
void ChainTabOrder(const QWidgetList& order);

// Every widget of a grid that takes focus, row by row, left to right.
QWidgetList FocusableInReadingOrder(const QGridLayout* grid);

// A list in report view named `name`, showing `model`: one row selected at a time, rows
// selected whole, no editing.
ReportListView* MakeReportList(const QString& name, QAbstractItemModel* model,
                               const QString& tooltip);

// A push button named and captioned as given, whose click runs `handler` of `window`: the one
// way every window makes its buttons.
template <typename Window>
QPushButton* MakeButton(Window* window, const QString& name, const QString& caption,
                        void (Window::*handler)()) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked, window,
                     [window, handler] { (window->*handler)(); });
    return button;
}

// Twips to pixels at the screen's logical dpi (15 twips a pixel at 96 dpi).
int TwipsToPixels(int twips, const QWidget* widget);

}  // namespace tallowin
