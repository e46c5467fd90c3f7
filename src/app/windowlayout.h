#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

namespace tallowin {

// A window's place as stored in the settings: "x,y,width,height".
QString RectText(const QRect& rect);
// The stored place, or nothing when the text is not four whole numbers with a positive size.
std::optional<QRect> ParseRect(const QString& text);

// Numbers stored as "a,b,c" (divider positions, column widths); empty when any is not a
// whole number greater than 0.
QString NumbersText(const QList<int>& numbers);
QList<int> ParseNumbers(const QString& text);

// Whether enough of a window placed at `rect` is on one of the screens (their available
// areas) for the user to reach its title bar.
bool ReachableOnScreens(const QRect& rect, const QList<QRect>& screens);

// Where a tool window of `size` opens next to the main window `main` (its frame): right of
// it when it fits on `screen`, else left of it, else at the screen's right edge; always whole
// on the screen, vertically aligned with the main window's top where it can be.
QRect PlaceBeside(const QRect& main, const QSize& size, const QRect& screen);

}  // namespace tallowin
