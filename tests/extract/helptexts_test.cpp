#include <gtest/gtest.h>

#include <QRegularExpression>

#include "commandwindowfakes.h"
#include "extract/betweenmarkers.h"
#include "extract/helptexts.h"
#include "extract/textsetmatcher.h"
#include "extract/textsets.h"
#include "support/fakes.h"
#include "support/recordinghost.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

QStringList Lines(const QString& text) {
    return text.split(u'\r');
}

QString WithoutLeadingBlanks(QString line) {
    while (line.startsWith(u' ')) {
        line.remove(0, 1);
    }
    return line;
}

struct HelpCase {
    const char* name;
    QString (*text)();
    qsizetype lineCount;
};

void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpTexts : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpTexts, HaveTheirLinesSeparatedBySingleCarriageReturns) {
    const QString text = GetParam().text();
    EXPECT_FALSE(text.contains(u'\n'));
    EXPECT_FALSE(text.contains(u"\r\r\r"_s));
    EXPECT_EQ(Lines(text).size(), GetParam().lineCount);
}

const HelpCase kHelpCases[] = {
    {"LinesByNumber", &LinesByNumberHelpText, 21},
    {"BetweenMarkers", &BetweenMarkersHelpText, 28},
    {"TextSet", &TextSetHelpText, 33},
    {"Contact", &ContactMessageText, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, HelpTexts, ::testing::ValuesIn(kHelpCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinesByNumberHelp, TheExtractedLinesAreTheNumberedLinesOfTheSample) {
    const QStringList lines = Lines(LinesByNumberHelpText());
    const QStringList content = lines.mid(2, 7);
    EXPECT_EQ(content.join(QString()), u"ABCDEFG"_s);
    const QString input = u"and your input is: "_s;
    ASSERT_TRUE(lines[10].startsWith(input));
    QStringList picked;
    for (const QString& number : lines[10].mid(input.size()).split(u',')) {
        picked.append(content[number.toInt() - 1]);
    }
    EXPECT_EQ(lines.mid(14, 3), picked);
    EXPECT_EQ(lines[12], u"then "_s);
    EXPECT_EQ(lines[18], u"will be extracted."_s);
}

TEST(BetweenMarkersHelp, TheFirstExampleShowsTheStretchesAfterTheirStartMarker) {
    const QStringList lines = Lines(BetweenMarkersHelpText());
    const QString start = lines[5];
    QStringList shown;
    for (const QString& stretch : ExtractBetweenMarkers(lines[2], start, lines[6])) {
        shown.append(stretch.mid(start.size()));
    }
    EXPECT_EQ(shown, lines.mid(10, 2));
}

TEST(BetweenMarkersHelp, TheSecondExampleIsAnUnsubscribeFooter) {
    const QStringList lines = Lines(BetweenMarkersHelpText());
    const QString address = lines[25];
    EXPECT_TRUE(
        QRegularExpression(u"^[a-z.]+@example\\.(com|org|net)$"_s).match(address).hasMatch());
    EXPECT_EQ(lines[20], u"remove="_s);
    EXPECT_EQ(lines[21], u" target"_s);
    const QString markup = lines[17];
    EXPECT_TRUE(
        markup.startsWith(u"UNSUBSCRIBE: If you would like to stop receiving emails from "_s));
    EXPECT_TRUE(markup.contains(u", you can easily <a href=\""_s));
    EXPECT_TRUE(markup.contains(u"/oo.php?remove="_s + address + u"\" target"_s));
    EXPECT_TRUE(markup.endsWith(u"\" target=\"_blank\">unsubscribe</a>.<br><br>"_s));
    // The markers of the example do catch the address.
    const QStringList found = ExtractBetweenMarkers(markup, lines[20], lines[21]);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].contains(address));
}

class TextSetHelp : public ::testing::Test {
protected:
    QStringList lines = Lines(TextSetHelpText());
    QStringList verse = lines.mid(8, 4) + lines.mid(13, 4);
    QStringList items = lines.mid(22, 3);
    QStringList results = lines.mid(28, 5);
};

TEST_F(TextSetHelp, ShowsTheVerseAndItsWriterBetweenEmptyLines) {
    EXPECT_EQ(verse, SampleVerseLines());
    EXPECT_EQ(items, (QStringList{u"i"_s, u"width"_s, u"misery"_s}));
    for (int empty : {1, 3, 5, 7, 12, 17, 19, 21, 25, 27}) {
        EXPECT_TRUE(lines[empty].isEmpty()) << empty;
    }
    EXPECT_TRUE(lines[18].startsWith(u"- "_s));
    EXPECT_GT(lines[18].size(), 3);
    EXPECT_EQ(lines[2],
              u"Add what you want to search for into the set by selecting \"Add Text\""_s);
}

TEST_F(TextSetHelp, TheVerseHasTwoStanzasWithIndentedEvenLines) {
    ASSERT_EQ(verse.size(), 8);
    for (int n = 0; n < 8; ++n) {
        const bool indented = n % 2 == 1;
        EXPECT_EQ(verse[n].startsWith(u"   "_s), indented) << n + 1;
        EXPECT_FALSE(verse[n].mid(indented ? 3 : 0).startsWith(u' ')) << n + 1;
    }
}

TEST_F(TextSetHelp, OnlyLines2356And8HoldAnItem) {
    TextSetMatcher matcher(items);
    const std::vector<qsizetype> none;
    const std::vector<qsizetype> letter{0};
    const std::vector<std::vector<qsizetype>> expected = {none,   letter, {0, 1}, none,
                                                          letter, letter, none,   {0, 2}};
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(matcher.matchingItems(verse[n]), expected[size_t(n)]) << n + 1;
    }
    EXPECT_TRUE(QRegularExpression(u"\\bsudden\\b"_s).match(verse[4]).hasMatch());
}

TEST_F(TextSetHelp, ResultsAreWhatTheRunFindsInTheSample) {
    FakePlatform fake;
    RecordingHost host;
    FakeTextSetWindow window;
    window.items = MemoryTextSetList(items);
    TempFolder folder;
    host.files.appendRow(folder.write(u"sample.txt"_s, lines.mid(8, 9).join(u"\r\n"_s).toUtf8()));
    host.dedupe = true;
    bool busy = false;
    ExtractionContext context{host, fake.platform, busy};
    RunTextSets(context, window, u"Form3.PushButton4_Click"_s);

    QStringList found;
    for (const QString& row : ResultTexts(host.results)) {
        found.append(WithoutLeadingBlanks(row));
    }
    QStringList shown = results;
    ASSERT_TRUE(shown[2].contains(u"suddent"_s));
    shown[2].replace(u"suddent"_s, u"sudden"_s);
    EXPECT_EQ(found, shown);
}

TEST(ContactMessage, NamesTheContactPage) {
    EXPECT_EQ(ContactMessageText(),
              u"Questions? Please contact Team Quenby at https://quenby.example/contact/"_s);
}

}  // namespace
}  // namespace tallowin::testing
