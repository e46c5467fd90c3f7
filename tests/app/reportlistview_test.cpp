#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolTip>

#include "app/mainwindow.h"
#include "app/reportlistview.h"
#include "core/paths.h"
#include "support/controls.h"
#include "support/fakes.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakePlatform;

// A result can be a whole file: a marker stretch whose end marker comes late, or a file
// without line ends. Laying out megabytes of text at every repaint froze the window for
// seconds, and the tooltip of such a cell took half a minute to appear.
constexpr qsizetype kHugeCell = 1'000'000;
constexpr qsizetype kMostCharactersWorthShowing = 10'000;

QString HugeText() {
    QString text;
    text.reserve(kHugeCell);
    for (qsizetype i = 0; text.size() < kHugeCell; ++i) {
        text += u"word"_s + QString::number(i) + u' ';
    }
    text.truncate(kHugeCell);
    return text;
}

QString Shown(ReportListView* view, const QString& text) {
    auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegate());
    return delegate == nullptr ? QString() : delegate->displayText(text, QLocale());
}

class ReportListDisplay : public ::testing::Test {
protected:
    ReportListDisplay() : form(fake.platform) { form.load(); }
    FakePlatform fake;
    MainWindow form;
};

struct OneLineCase {
    const char* name;
    QString text;
    QString shown;
};

// A name kept as its bytes (0xE9 is not UTF-8 on its own) shows as its Windows-1252
// characters in the file list; a result holding the same text shows as it is.
TEST_F(ReportListDisplay, TheFileListShowsNamesKeptAsBytesWithTheFallback) {
    const QString kept = PathFromNativeBytes("/data/caf\xE9.csv");
    EXPECT_EQ(Shown(Find<ReportListView>(form, "ListView1"), kept), u"/data/caf\u00E9.csv"_s);
    EXPECT_EQ(Shown(Find<ReportListView>(form, "ListView1"), u"/data/plain.csv"_s),
              u"/data/plain.csv"_s);
    EXPECT_EQ(Shown(Find<ReportListView>(form, "ListView2"), kept), kept);
}

TEST_F(ReportListDisplay, ACellWithLineBreaksShowsThemAsMarksOnOneLine) {
    const OneLineCase cases[] = {
        {"plain", u"1,apple"_s, u"1,apple"_s},
        {"LF", u"<b>two\nlines apple"_s, u"<b>two\u21B5lines apple"_s},
        {"CR LF is one break", u"a\r\nb"_s, u"a\u21B5b"_s},
        {"lone CR", u"a\rb"_s, u"a\u21B5b"_s},
        {"breaks at both ends", u"\nx\n\n"_s, u"\u21B5x\u21B5\u21B5"_s},
        {"tabs stay", u"a\tb"_s, u"a\tb"_s},
    };
    for (const OneLineCase& c : cases) {
        EXPECT_EQ(Shown(Find<ReportListView>(form, "ListView2"), c.text), c.shown) << c.name;
        EXPECT_EQ(Shown(Find<ReportListView>(form, "ListView1"), c.text), c.shown) << c.name;
    }
}

TEST_F(ReportListDisplay, AHugeCellShowsItsBeginningMarkedAsCut) {
    const QString text = HugeText();
    for (ReportListView* view :
         {Find<ReportListView>(form, "ListView1"), Find<ReportListView>(form, "ListView2")}) {
        const QString shown = Shown(view, text);
        EXPECT_LE(shown.size(), kMostCharactersWorthShowing) << view->objectName().toStdString();
        EXPECT_GE(shown.size(), 1000);
        EXPECT_TRUE(text.startsWith(shown.chopped(1))) << view->objectName().toStdString();
        EXPECT_TRUE(shown.endsWith(u'\u2026'));
    }
}

TEST_F(ReportListDisplay, ACutNeverSplitsASurrogatePair) {
    QString text;
    while (text.size() < kHugeCell) {
        text += u"\U0001F34E"_s;  // two UTF-16 units each
    }
    const QString shown = Shown(Find<ReportListView>(form, "ListView2"), text);
    ASSERT_TRUE(shown.endsWith(u'\u2026'));
    const QString kept = shown.chopped(1);
    EXPECT_EQ(kept.size() % 2, 0);
    EXPECT_TRUE(text.startsWith(kept));
}

TEST_F(ReportListDisplay, TheTableStillHoldsTheWholeText) {
    const QString text = HugeText() + u"\nlast"_s;
    form.resultTable().appendRow(text);
    form.modelOf(form.resultTable()).publishPendingRows();
    EXPECT_EQ(Find<ReportListView>(form, "ListView2")->model()->index(0, 0).data().toString(),
              text);
}

// The tooltip of a cell shows its text, bounded like the cell itself.
QString ToolTipOver(ReportListView* view, int row) {
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(view->viewport(), &help);
    return QToolTip::text();
}

TEST_F(ReportListDisplay, TheToolTipOfAHugeCellIsItsBeginning) {
    const QString huge = HugeText();
    const QString manyLines = QString(u"line\n"_s).repeated(5000);
    form.resultTable().appendRow(u"short result"_s);
    form.resultTable().appendRow(huge);
    form.resultTable().appendRow(manyLines);
    form.modelOf(form.resultTable()).publishPendingRows();
    form.resize(900, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    EXPECT_EQ(ToolTipOver(Find<ReportListView>(form, "ListView2"), 0), u"short result"_s);

    // At most 1,000 characters, wrapped to lines the screen shows whole.
    const QString hugeTip = ToolTipOver(Find<ReportListView>(form, "ListView2"), 1);
    QString unwrapped = hugeTip;
    unwrapped.remove(u'\n');
    EXPECT_LE(unwrapped.size(), 1001);
    EXPECT_TRUE(hugeTip.endsWith(u'\u2026'));
    EXPECT_TRUE(huge.startsWith(unwrapped.chopped(1)));
    const int screenWidth = form.screen()->availableGeometry().width();
    for (const QString& line : hugeTip.split(u'\n')) {
        EXPECT_LE(form.fontMetrics().horizontalAdvance(line), screenWidth);
    }

    const QString linesTip = ToolTipOver(Find<ReportListView>(form, "ListView2"), 2);
    EXPECT_LE(linesTip.count(u'\n'), 50);
    EXPECT_TRUE(linesTip.startsWith(u"line\nline\n"_s));
    EXPECT_TRUE(linesTip.endsWith(u'\u2026'));
    QToolTip::hideText();
}

TEST(WrapLines, BreaksAfterTheLastBlankThatFitsAndKeepsTheTextsOwnBreaks) {
    const struct {
        QString text;
        qsizetype width;
        QString wrapped;
    } cases[] = {
        {u"short"_s, 10, u"short"_s},
        {u"one two three four"_s, 9, u"one two \nthree \nfour"_s},
        {u"abcdefghijkl"_s, 5, u"abcde\nfghij\nkl"_s},
        {u"ab cd\nefgh ij"_s, 5, u"ab cd\nefgh \nij"_s},
        {u""_s, 5, u""_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WrapLines(c.text, c.width), c.wrapped) << c.text.toStdString();
    }
}

// How many pixels of the list's middle band differ from its background.
int InkInTheMiddle(ReportListView* view) {
    const QImage image = view->viewport()->grab().toImage();
    const QRgb background = view->palette().color(QPalette::Base).rgb();
    int ink = 0;
    for (int y = image.height() / 3; y < image.height() * 2 / 3; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink += image.pixel(x, y) != background ? 1 : 0;
        }
    }
    return ink;
}

// Dropping files is the quickest way to fill the list, and nothing else on screen says so.
TEST_F(ReportListDisplay, TheEmptyFileListSaysWhatGoesInIt) {
    form.resize(900, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_GT(InkInTheMiddle(Find<ReportListView>(form, "ListView1")), 0);
    EXPECT_EQ(InkInTheMiddle(Find<ReportListView>(form, "ListView2")), 0);

    form.inputFileList().appendRow(u"/data/a.csv"_s);
    form.modelOf(form.inputFileList()).publishPendingRows();
    EXPECT_EQ(InkInTheMiddle(Find<ReportListView>(form, "ListView1")), 0);
}

}  // namespace
}  // namespace tallowin
