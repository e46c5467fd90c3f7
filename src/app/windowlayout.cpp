/*
 * Turns window rectangles and lists of widths into comma-separated text for the settings and back,
 * and works out where windows go on screen. Both parsers reject the whole text on any bad part
 * rather than keep the good ones. ReachableOnScreens asks whether enough of a window's top strip
 * lies on one screen to grab it; PlaceBeside puts a window right of the main window, else left of
 * it, else against the screen's right edge.
 */
#include "app/windowlayout.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// Enough of a window to take hold of it: part of its title bar.
constexpr int kReachableWidth = 100;
constexpr int kReachableHeight = 30;

}  // namespace

QString RectText(const QRect& rect) {
    return NumbersText({rect.x(), rect.y(), rect.width(), rect.height()});
}

// " 10, 20, 300, 200" gives QRect(10, 20, 300, 200); "10,20,0,200" gives nothing, as a rectangle
// needs a positive width and height.
std::optional<QRect> ParseRect(const QString& text) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 4) {
        return std::nullopt;
    }
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    if (values[2] <= 0 || values[3] <= 0) {
        return std::nullopt;
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

QString NumbersText(const QList<int>& numbers) {
    QStringList parts;
    for (const int number : numbers) {
        parts.append(QString::number(number));
    }
    return parts.join(u',');
}

QList<int> ParseNumbers(const QString& text) {
    QList<int> numbers;
    // Empty text is an empty list, not a failure on its one empty part.
    if (text.isEmpty()) {
        return numbers;
    }
    for (const QString& part : text.split(u',')) {
        bool ok = false;
        const int number = part.trimmed().toInt(&ok);
        // One bad or non-positive number empties the whole list: "120,x,80" gives {}.
        if (!ok || number <= 0) {
            return {};
        }
        numbers.append(number);
    }
    return numbers;
}

bool ReachableOnScreens(const QRect& rect, const QList<QRect>& screens) {
    const QRect titleBar(rect.x(), rect.y(), rect.width(), kReachableHeight);
    for (const QRect& screen : screens) {
        const QRect shown = screen.intersected(titleBar);
        // A window narrower or shorter than the thresholds needs only its own size shown: a window
        // 60 wide needs 60 pixels on a screen.
        if (shown.width() >= qMin(kReachableWidth, rect.width()) &&
            shown.height() >= qMin(kReachableHeight, rect.height())) {
            return true;
        }
    }
    return false;
}

QRect PlaceBeside(const QRect& main, const QSize& size, const QRect& screen) {
    const int width = qMin(size.width(), screen.width());
    const int height = qMin(size.height(), screen.height());
    int x = main.right() + 1;
    // Example: main right edge at 999, width 400, screen right edge at 1919: x = 1000 and the
    // window ends at 1399, so it stays right of the main window.
    if (x + width - 1 > screen.right()) {
        x = main.left() - width;
        if (x < screen.left()) {
            x = screen.right() - width + 1;
        }
    }
    // Aligned with the main window's top, but held so the whole height stays on the screen.
    const int y = qBound(screen.top(), main.top(), screen.bottom() - height + 1);
    return QRect(x, y, width, height);
}

}  // namespace tallowin
