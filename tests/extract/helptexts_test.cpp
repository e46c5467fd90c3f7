/*
 * Checks the help texts of the extraction windows: each must split into a fixed number of lines at
 * single carriage returns, and the worked examples inside them must come true. Each Example holds
 * positions among a help's lines. The fixture slices out the sample file, the input and the
 * promised results, runs the matching command over the sample through an ExtractionSetup, and
 * compares its result rows with the promised ones. Further tests pin particular lines of the
 * between-markers and text-set helps, the verse's shape, which verse lines hold an item, and the
 * contact message.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "extract/betweenmarkers.h"
#include "extract/helptexts.h"
#include "extract/linesbynumber.h"
#include "extract/textsetmatcher.h"
#include "extract/textsets.h"
#include "support/extractionfixture.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// Splits on carriage returns alone, so a text holding "\r\n" would leave a '\n' at the end of each
// line; the first test rules that out. Two returns in a row give one empty line.
QStringList Lines(const QString& text) {
    return text.split(u'\r');
}

// One help text and the number of lines it must split into; `text` is called afresh by each test.
struct HelpCase {
    const char* name;
    QString (*text)();
    qsizetype lineCount;
};

// Lets gtest print a failing case by its `name` instead of dumping the struct's bytes.
void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpTexts : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpTexts, HaveTheirLinesSeparatedBySingleCarriageReturns) {
    const QString text = GetParam().text();
    EXPECT_FALSE(text.contains(u'\n'));
    // Two returns in a row make an empty spacer line; three would make two empty lines in a row,
    // which no help may hold.
    EXPECT_FALSE(text.contains(u"\r\r\r"_s));
    // For example, the LinesByNumber help must hold exactly 20 returns to split into 21 lines.
    EXPECT_EQ(Lines(text).size(), GetParam().lineCount);
}

const HelpCase kHelpCases[] = {
    {"LinesByNumber", &LinesByNumberHelpText, 21},
    {"BetweenMarkers", &BetweenMarkersHelpText, 30},
    {"TextSet", &TextSetHelpText, 40},
    {"Contact", &ContactMessageText, 1},
};

// The last argument names each instance after its case, such as LinesByNumber, instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Cases, HelpTexts, ::testing::ValuesIn(kHelpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One worked example of a help text: where its sample file, its input and the results it
// promises stand among the help's lines, and the command that the example describes.
enum class Command { LinesByNumber, BetweenMarkers, TextSet };

struct Example {
    const char* name;
    QString (*help)();
    Command command;
    // Positions index the help's lines and counts say how many lines follow. The sample is joined
    // into a file, and the input fills the command's boxes.
    qsizetype sampleAt, sampleLines;
    qsizetype inputAt, inputLines;
    QString resultsHeading;  // the line two above the results
    qsizetype resultsAt, resultLines;
    QString after;  // the line after the empty line below the results
};

void PrintTo(const Example& example, std::ostream* os) {
    *os << example.name;
}

class HelpExamples : public ::testing::TestWithParam<Example> {
protected:
    // The results of the example's command over its sample file, with the window's options
    // as they are at first start unless `dedupe` is set.
    QStringList run(const QStringList& sample, const QStringList& input, bool dedupe) {
        // Each run builds its own setup, so the two tests of one example never see each other's
        // files or results.
        ExtractionSetup setup;
        setup.described.removeDuplicates = dedupe;
        // The sample is written with CRLF endings as UTF-8, unlike the help itself, which
        // separates its lines with CR only.
        setup.addFile(u"sample.txt"_s, sample.join(u"\r\n"_s).toUtf8());
        switch (GetParam().command) {
            case Command::LinesByNumber: {
                // The example's one input line reads "and your input is: " followed by the
                // numbers; the prefix is cut off so that only the numbers go into the box.
                EXPECT_TRUE(input[0].startsWith(u"and your input is: "_s));
                setup.described.numbers = input[0].mid(QStringView(u"and your input is: ").size());
                ExtractionContext context = setup.context();
                ExtractLinesByNumber(context, u"Form1.PushButton7_Click"_s);
                break;
            }
            case Command::BetweenMarkers: {
                // The first input line is the start marker and the second is the end marker, so a
                // between-markers example needs inputLines of 2.
                setup.described.startMarker = input[0];
                setup.described.endMarker = input[1];
                ExtractionContext context = setup.context();
                RunBetweenMarkers(context, u"Form2.PushButton2_Click"_s);
                break;
            }
            case Command::TextSet: {
                // Every input line becomes one item of the set.
                setup.described.items = input;
                ExtractionContext context = setup.context();
                RunTextSets(context, u"Form3.PushButton4_Click"_s);
                break;
            }
        }
        // A dialog or an error report would mean the example's input was refused, so both must
        // stay empty for the compared results to mean anything.
        EXPECT_TRUE(setup.fake.dialogs.shown.empty());
        EXPECT_TRUE(setup.fake.errors.reports.empty());
        return RowTexts(setup.host.results, RowForm::ResultText);
    }

    // These initializers run when each test's fixture is built, so every test sees the slices of
    // its own example.
    QStringList lines = Lines(GetParam().help());
    QStringList sample = lines.mid(GetParam().sampleAt, GetParam().sampleLines);
    QStringList input = lines.mid(GetParam().inputAt, GetParam().inputLines);
    QStringList results = lines.mid(GetParam().resultsAt, GetParam().resultLines);
};

TEST_P(HelpExamples, PromiseWhatTheCommandReturns) {
    const Example& example = GetParam();
    // Checks the layout as well as the results: the heading two lines up, an empty line on either
    // side, and the known line after. A shifted index fails here instead of comparing the wrong
    // slice.
    EXPECT_EQ(lines[example.resultsAt - 2], example.resultsHeading);
    EXPECT_TRUE(lines[example.resultsAt - 1].isEmpty());
    EXPECT_TRUE(lines[example.resultsAt + example.resultLines].isEmpty());
    EXPECT_EQ(lines[example.resultsAt + example.resultLines + 1], example.after);
    // Run with duplicates kept, as the window's options stand at first start.
    EXPECT_EQ(run(sample, input, false), results);
}

// A row the first run gave twice comes once when duplicates are removed, as the text-set
// help tells.
TEST_P(HelpExamples, WithDuplicatesRemovedGiveEachResultOnce) {
    // For an example without repeated rows, `once` equals `results`, so this only checks that
    // removing duplicates changes nothing there.
    QStringList once = results;
    once.removeDuplicates();
    EXPECT_EQ(run(sample, input, true), once);
}

const Example kExamples[] = {
    {"LinesByNumber", &LinesByNumberHelpText, Command::LinesByNumber, 2, 7, 10, 1, u"then "_s, 14,
     3, u"will be extracted."_s},
    {"Rain", &BetweenMarkersHelpText, Command::BetweenMarkers, 2, 1, 5, 2, u"then "_s, 10, 2,
     u"will be extracted."_s},
    {"Unsubscribe", &BetweenMarkersHelpText, Command::BetweenMarkers, 17, 1, 20, 2, u"then "_s, 25,
     1, u"will be extracted."_s},
    {"Verse", &TextSetHelpText, Command::TextSet, 8, 11, 22, 3, u"Results:"_s, 28, 8,
     u"A line that holds several items comes once for each of them; tick \"Remove duplicate "
     u"results\" to have it once."_s},
};

INSTANTIATE_TEST_SUITE_P(Help, HelpExamples, ::testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BetweenMarkersHelp, TheFirstExampleIsTheRainInSpain) {
    const QStringList lines = Lines(BetweenMarkersHelpText());
    EXPECT_EQ(lines[2], u"The rain in spain falls mainly on the plain."_s);
    EXPECT_EQ(lines.mid(5, 2), (QStringList{u"p"_s, u"n"_s}));
    // Start "p" and end "n": the pieces between the n's that hold a p are " spai" and " the plai",
    // and each is kept from its p on, giving "pai" and "plai".
    EXPECT_EQ(lines.mid(10, 2), (QStringList{u"pai"_s, u"plai"_s}));
}

TEST(BetweenMarkersHelp, TheSecondExampleIsAnUnsubscribeFooter) {
    const QStringList lines = Lines(BetweenMarkersHelpText());
    // Only the address's shape is checked: a lower-case local part at example.com, .org or .net.
    const QString address = SampleEmailAddress();
    EXPECT_TRUE(
        QRegularExpression(u"^[a-z.]+@example\\.(com|org|net)$"_s).match(address).hasMatch());
    // The one result runs from the start marker "remove=" up to the end marker " target", so it
    // keeps the address's closing quote.
    EXPECT_EQ(lines[25], u"remove="_s + address + u'"');
    EXPECT_EQ(lines[20], u"remove="_s);
    EXPECT_EQ(lines[21], u" target"_s);
    const QString markup = lines[17];
    EXPECT_TRUE(
        markup.startsWith(u"UNSUBSCRIBE: If you would like to stop receiving emails from "_s));
    EXPECT_TRUE(markup.contains(u", you can easily <a href=\""_s));
    EXPECT_TRUE(markup.contains(u"/oo.php?remove="_s + address + u"\" target"_s));
    EXPECT_TRUE(markup.endsWith(u"\" target=\"_blank\">unsubscribe</a>.<br><br>"_s));
}

class TextSetHelp : public ::testing::Test {
protected:
    QStringList lines = Lines(TextSetHelpText());
    QStringList verse = lines.mid(8, 4) + lines.mid(13, 4);
    QStringList items = lines.mid(22, 3);
    QStringList results = lines.mid(28, 8);
};

TEST_F(TextSetHelp, ShowsTheVerseAndItsWriterBetweenEmptyLines) {
    EXPECT_EQ(verse, SampleVerseLines());
    EXPECT_EQ(items, (QStringList{u"i"_s, u"width"_s, u"misery"_s}));
    for (int empty : {1, 3, 5, 7, 12, 17, 19, 21, 25, 27, 36}) {
        EXPECT_TRUE(lines[empty].isEmpty()) << empty;
    }
    EXPECT_TRUE(lines[18].startsWith(u"- "_s));
    // Longer than the "- " prefix and one character.
    EXPECT_GT(lines[18].size(), 3);
    // The button of the text-set window that adds an item.
    EXPECT_EQ(lines[2],
              u"Add what you want to search for into the set by selecting \"Add Item\""_s);
}

TEST_F(TextSetHelp, TheVerseHasTwoStanzasWithIndentedEvenLines) {
    // ASSERT, because the loop below indexes eight lines.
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

TEST_F(TextSetHelp, NoWordIsMisspelt) {
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(u"suddent"_s)) << line.toStdString();
    }
    EXPECT_EQ(results[3], u"A sudden wind came off the bay,"_s);
}

TEST(ContactMessage, NamesTheContactPage) {
    EXPECT_EQ(ContactMessageText(),
              u"Questions? Please contact Team Quenby at https://quenby.example/contact/"_s);
}

}  // namespace
}  // namespace tallowin::testing
