#include "app/reportlistview.h"

#include "app/windowlook.h"

#include "core/paths.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// More than a wide screen shows, far less than it takes to lay out for a stutter.
constexpr qsizetype kShownCharacters = 4000;
constexpr qsizetype kToolTipCharacters = 1000;
constexpr qsizetype kToolTipLines = 30;
constexpr QChar kCutMark = u'\u2026';
constexpr QChar kLineBreakMark = u'\u21B5';

// The first `length` characters of `text`, never ending inside a surrogate pair.
QString Beginning(const QString& text, qsizetype length) {
    if (text.size() <= length) {
        return text;
    }
    if (length > 0 && text.at(length - 1).isHighSurrogate()) {
        --length;
    }
    return text.left(length) + kCutMark;
}

// The text up to its `lines`-th line break, cut to `length` characters.
QString FirstLines(const QString& text, qsizetype lines, qsizetype length) {
    qsizetype end = -1;
    for (qsizetype i = 0; i < lines && end < length; ++i) {
        end = text.indexOf(u'\n', end + 1);
        if (end < 0 || end + 1 == text.size()) {
            return Beginning(text, length);
        }
    }
    return Beginning(text, qMin(end, length));
}

}  // namespace

QString WrapLines(const QString& text, qsizetype width) {
    if (width < 1) {
        return text;
    }
    QString wrapped;
    wrapped.reserve(text.size() + text.size() / width + 1);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype end = text.indexOf(u'\n', i);
        const qsizetype lineEnd = end < 0 ? text.size() : end;
        while (lineEnd - lineStart > width) {
            // Break after the last blank that fits, or hard at the width.
            qsizetype cut = text.lastIndexOf(u' ', lineStart + width);
            cut = cut > lineStart ? cut + 1 : lineStart + width;
            if (text.at(cut - 1).isHighSurrogate()) {
                --cut;
            }
            wrapped += QStringView(text).sliced(lineStart, cut - lineStart);
            wrapped += u'\n';
            lineStart = cut;
        }
        wrapped += QStringView(text).sliced(lineStart, lineEnd - lineStart);
        if (end < 0) {
            break;
        }
        wrapped += u'\n';
        i = lineStart = end + 1;
    }
    return wrapped;
}

namespace {

QString ShownOnOneLine(const QString& text) {
    QString shown = Beginning(text, kShownCharacters);
    shown.replace(u"\r\n"_s, QString(kLineBreakMark));
    shown.replace(u'\r', kLineBreakMark);
    shown.replace(u'\n', kLineBreakMark);
    return shown;
}

}  // namespace

QString ReportItemDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    if (value.typeId() != QMetaType::QString) {
        return QStyledItemDelegate::displayText(value, locale);
    }
    return ShownOnOneLine(m_paths ? ShownPath(value.toString()) : value.toString());
}

bool ReportItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event == nullptr || event->type() != QEvent::ToolTip || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString tip = index.data(Qt::ToolTipRole).toString();
    if (tip.isEmpty()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QRect cell = view->visualRect(index);
    const QRect cellOnScreen(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    // Wrapped to the screen: a long line would run off it.
    const int screenWidth = view->screen()->availableGeometry().width();
    const qsizetype perLine =
        qMax(20, screenWidth * 4 / 5 / qMax(1, view->fontMetrics().averageCharWidth()));
    QToolTip::showText(event->globalPos(),
                       WrapLines(FirstLines(tip, kToolTipLines, kToolTipCharacters), perLine), view,
                       cellOnScreen);
    return true;
}

void ReportItemDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // A column followed by another holds source paths: cut in the middle, the file name stays.
    if (index.column() + 1 < index.model()->columnCount()) {
        option->textElideMode = Qt::ElideMiddle;
    }
}

void ReportListView::setShowsPaths(bool paths) {
    if (auto* delegate = qobject_cast<ReportItemDelegate*>(itemDelegate())) {
        delegate->setShowsPaths(paths);
    }
}

ReportListView::ReportListView(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new ReportItemDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the list, as in any list box, instead of walking its rows.
    setTabKeyNavigation(false);
    setVerticalHeader(makeRowHeader());
    // The header and a few rows stay in view however small the window gets.
    setMinimumHeight(verticalHeader()->defaultSectionSize() * 5 + 2 * frameWidth());
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

QHeaderView* ReportListView::makeRowHeader() {
    auto* rows = new QHeaderView(Qt::Vertical, this);
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    return rows;
}

void ReportListView::reset() {
    QTableView::reset();
    if (m_renewalQueued || model() == nullptr || model()->rowCount() > 0) {
        return;
    }
    // Not while the model tells its views of the reset: the old header hears it too.
    m_renewalQueued = true;
    QMetaObject::invokeMethod(this, &ReportListView::renewRowHeader, Qt::QueuedConnection);
}

void ReportListView::renewRowHeader() {
    m_renewalQueued = false;
    if (model() != nullptr && model()->rowCount() == 0) {
        setVerticalHeader(makeRowHeader());
    }
}

void ReportListView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (m_emptyHint.isEmpty() || model() == nullptr || model()->rowCount() > 0) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, m_emptyHint);
}

QList<int> ReportListView::leadingColumnWidths() const {
    QList<int> widths;
    for (int column = 0; column + 1 < header()->count(); ++column) {
        widths.append(header()->sectionSize(column));
    }
    return widths;
}

void ReportListView::applyColumnWidth(int column, int widthTwips) {
    const int width = column < m_rememberedWidths.size() ? m_rememberedWidths[column]
                                                         : TwipsToPixels(widthTwips, this);
    if (header()->sectionSize(column) != width) {
        header()->resizeSection(column, width);
    }
}

}  // namespace tallowin
