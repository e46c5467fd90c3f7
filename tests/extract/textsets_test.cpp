/*
 * Tests the text-set command: storing its item list as one delimited string, matching a line
 * against every item, reading items from a file, and the run over the input files.
 * JoinTextSetItems and SplitTextSetItems convert between the list and its stored value, which
 * settings keep under "Combo1". TextSetMatcher gives the indexes of the items a line contains.
 * RunTextSets reads each input file through the command window and adds one result per matching
 * item. The run tests watch the busy state, the column headers and the table's enabled state
 * through yields and a failing sink.
 */
#include <gtest/gtest.h>

#include <random>

#include "commandwindowfakes.h"
#include "core/textsearch.h"
#include "extract/textsetmatcher.h"
#include "extract/textsets.h"
#include "support/extractionfixture.h"
#include "support/failingsink.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

const QString kLocation = u"Form3.PushButton4_Click"_s;

// The stored value of the item list.

struct StoredCase {
    // name labels the case; items and stored are the two forms of the same list.
    const char* name;
    QStringList items;
    QString stored;
};

void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.name;
}

class JoinItems : public ::testing::TestWithParam<StoredCase> {};
class SplitStored : public ::testing::TestWithParam<StoredCase> {};

TEST_P(JoinItems, GivesTheStoredValue) {
    EXPECT_EQ(JoinTextSetItems(GetParam().items), GetParam().stored);
}

TEST_P(SplitStored, GivesTheItems) {
    EXPECT_EQ(SplitTextSetItems(GetParam().stored), GetParam().items);
}

// Items are joined with "!!!ZORBEL!!!" and left untrimmed. An empty item between two others leaves
// two delimiters side by side, and a single empty item stores the same empty value as no items.
const StoredCase kJoins[] = {
    {"NoItems", {}, u""_s},
    {"OneEmptyItem", {u""_s}, u""_s},
    {"OneItem", {u"a"_s}, u"a"_s},
    {"KeptUntrimmed", {u" a"_s, u"b "_s}, u" a!!!ZORBEL!!!b "_s},
    {"EmptyItemBetween", {u"a"_s, u""_s, u"b"_s}, u"a!!!ZORBEL!!!!!!ZORBEL!!!b"_s},
    {"ItemHoldingTheDelimiter", {u"a!!!ZORBEL!!!b"_s}, u"a!!!ZORBEL!!!b"_s},
};

// Splitting is the reverse. An empty value gives no items rather than one empty item, the
// delimiter is matched with its case, and a value that is only the delimiter gives two empty
// items.
const StoredCase kSplits[] = {
    {"EmptyValue", {}, u""_s},
    {"OneItem", {u" x "_s}, u" x "_s},
    {"TwoItems", {u"a"_s, u"b"_s}, u"a!!!ZORBEL!!!b"_s},
    {"DelimiterMatchedWithCase", {u"a!!!zorbel!!!b"_s}, u"a!!!zorbel!!!b"_s},
    {"OnlyTheDelimiter", {u""_s, u""_s}, u"!!!ZORBEL!!!"_s},
    {"EmptyPieceBetween", {u"a"_s, u""_s, u"b"_s}, u"a!!!ZORBEL!!!!!!ZORBEL!!!b"_s},
};

INSTANTIATE_TEST_SUITE_P(Cases, JoinItems, ::testing::ValuesIn(kJoins),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Cases, SplitStored, ::testing::ValuesIn(kSplits),
                         [](const auto& info) { return std::string(info.param.name); });

// Empty settings give an empty list. After saving, the value under "Combo1" is the joined string,
// and reading it back gives the same items.
TEST(TextSetSettings, TheListIsStoredUnderCombo1AndReadBack) {
    MemorySettings settings;
    EXPECT_TRUE(StoredTextSetItems(settings).isEmpty());
    MemoryTextSetList list({u"one"_s, u"two words"_s});
    SaveTextSetItems(settings, list);
    EXPECT_EQ(settings.values.value(u"Combo1"_s), u"one!!!ZORBEL!!!two words"_s);
    EXPECT_EQ(StoredTextSetItems(settings), list.items());
}

// Which items a line contains.

struct MatchCase {
    const char* name;
    QStringList items;
    QString line;
    std::vector<qsizetype> expected;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

using Method = TextSetMatcher::Method;

class TextSetMatching : public ::testing::TestWithParam<std::tuple<MatchCase, Method>> {};

// Each item's index appears at most once, in ascending order, however often and wherever the item
// occurs in the line. The repeat after an unrelated line shows that no state is carried between
// lines.
TEST_P(TextSetMatching, FindsEachContainedItemOnceInItemOrder) {
    const auto& [c, method] = GetParam();
    TextSetMatcher matcher(c.items, method);
    EXPECT_EQ(matcher.matchingItems(c.line), c.expected);
    // The answer does not depend on the lines before.
    matcher.matchingItems(u"something else entirely"_s);
    EXPECT_EQ(matcher.matchingItems(c.line), c.expected);
}

// In the first case "i" and "misery" match but "width" does not. An item's trailing blank must be
// matched too. The empty item matches any non-empty line, but no item matches an empty one. Equal
// items that differ only in case each count. Only "bc" is found in "xabcx", since "abcd" is not
// there whole. Letters beyond ASCII are compared ignoring case.
const MatchCase kMatches[] = {
    {"EnlighteningMisery", {u"i"_s, u"width"_s, u"misery"_s}, u"Enlightening misery."_s, {0, 2}},
    {"CaseIgnored", {u"Lost"_s}, u"I, lost, was passing by"_s, {0}},
    {"TrailingBlankCounts", {u"lost "_s}, u"I, lost, was passing by"_s, {}},
    {"EmptyItemMatchesAText", {u"x"_s, u""_s}, u"abc"_s, {1}},
    {"NothingMatchesAnEmptyLine", {u""_s, u"a"_s}, u""_s, {}},
    {"EqualItemsAllCount", {u"a"_s, u"A"_s, u"b"_s, u"a"_s}, u"xa"_s, {0, 1, 3}},
    {"ItemOrderNotLineOrder", {u"zeta"_s, u"alpha"_s}, u"alpha then zeta"_s, {0, 1}},
    {"OverlappingItems", {u"he"_s, u"she"_s, u"his"_s, u"hers"_s}, u"USHERS"_s, {0, 1, 3}},
    {"ItemInsideALongerOne", {u"abcd"_s, u"bc"_s}, u"xabcx"_s, {1}},
    {"RepeatedMatchesOnce", {u"ab"_s}, u"abababab"_s, {0}},
    {"BeyondAscii",
     {u"\u00C4PFEL"_s, u"stra\u00DFe"_s},
     u"\u00E4pfel an der Stra\u00DFe"_s,
     {0, 1}},
    {"NoItems", {}, u"anything"_s, {}},
};

// Each case runs with the automaton and with each item searched on its own, and the test name gets
// the matching suffix.
INSTANTIATE_TEST_SUITE_P(Cases, TextSetMatching,
                         ::testing::Combine(::testing::ValuesIn(kMatches),
                                            ::testing::Values(Method::Automaton, Method::EachItem)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Method::Automaton ? "_Automaton"
                                                                                  : "_EachItem");
                         });

// Draws a length from 0 to maxLength, and each unit from the first seven entries of kAlphabet,
// leaving out its terminating zero.
QString RandomText(std::mt19937& random, int maxLength) {
    static const char16_t kAlphabet[] = u"abAB \u00E9\u00C9";
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<int> unit(0, 6);
    QString text;
    for (int n = length(random); n > 0; --n) {
        text.append(QChar(kAlphabet[unit(random)]));
    }
    return text;
}

TEST(TextSetMatching, AgreesWithTestingEveryItemOnItsOwn) {
    // Short texts over a small alphabet give many overlapping and nested items.
    for (const int itemCount : {3, 8, 9, 300}) {
        // The seed depends only on the item count, so a failing list can be generated again.
        std::mt19937 random(20210831 + itemCount);
        QStringList items;
        for (int k = 0; k < itemCount; ++k) {
            items.append(RandomText(random, 5));
        }
        // The default-method matcher and the automaton are both held to FoldedNeedle applied to
        // each item in turn.
        TextSetMatcher matcher(items);
        TextSetMatcher automaton(items, Method::Automaton);
        for (int n = 0; n < 500; ++n) {
            const QString line = RandomText(random, 40);
            std::vector<qsizetype> expected;
            for (qsizetype k = 0; k < items.size(); ++k) {
                // An item's index is expected when its folded form occurs in the line. Items may
                // repeat or be empty, since RandomText can give length 0.
                if (FoldedNeedle(items[k]).occursIn(line)) {
                    expected.push_back(k);
                }
            }
            ASSERT_EQ(matcher.matchingItems(line), expected) << line.toStdString();
            ASSERT_EQ(automaton.matchingItems(line), expected) << line.toStdString();
        }
    }
}

// Items read from a file.

struct ItemFileCase {
    const char* name;
    QByteArray bytes;
    QStringList items;
};

void PrintTo(const ItemFileCase& c, std::ostream* os) {
    *os << c.name;
}

class ItemFiles : public ::testing::TestWithParam<ItemFileCase> {};

// Lines are appended after the existing item, and no dialog is shown.
TEST_P(ItemFiles, AppendTheirNonBlankLinesUntrimmed) {
    FakePlatform fake;
    TempFolder folder;
    const QString path = folder.write(u"items.txt"_s, GetParam().bytes);
    MemoryTextSetList list({u"earlier"_s});
    LoadTextSetItemsFromFile(fake.platform, list, path);
    EXPECT_EQ(list.items(), QStringList{u"earlier"_s} + GetParam().items);
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

// A line of only spaces is skipped, but a tab is kept, as are the blanks around " a ". CR LF and
// LF both end a line. The byte-order mark picks UTF-16 or UTF-8, and UTF-8 is also read without
// one. An empty file adds nothing.
const ItemFileCase kItemFiles[] = {
    {"BlankLinesSkipped", "x\r\n\r\n   \r\ny\r\n", {u"x"_s, u"y"_s}},
    {"OnlyBlanksCountAsBlank", "\t\n a \n", {u"\t"_s, u" a "_s}},
    {"Utf16ByItsMark",
     QByteArray("\xFF\xFE"
                "a\0\r\0\n\0 \0b\0",
                12),
     {u"a"_s, u" b"_s}},
    {"Utf8ByItsMark", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\n", {u"\u00E9t\u00E9"_s}},
    {"Utf8WithoutMark", "\xC3\xA9t\xC3\xA9", {u"\u00E9t\u00E9"_s}},
    {"EmptyFile", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ItemFiles, ::testing::ValuesIn(kItemFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing file gives one "File not found" dialog titled with the platform's short title, and the
// list keeps only its earlier item.
TEST(ItemFiles, AMissingFileIsNamedNotFoundAndAddsNothing) {
    FakePlatform fake;
    fake.platform.shortTitle = u"Short"_s;
    TempFolder folder;
    MemoryTextSetList list({u"earlier"_s});
    LoadTextSetItemsFromFile(fake.platform, list, folder.filePath(u"missing.txt"_s));
    EXPECT_EQ(fake.dialogs.messageTexts(), QStringList{u"File not found"_s});
    EXPECT_EQ(fake.dialogs.shown[0].caption, u"Short"_s);
    EXPECT_EQ(list.items(), QStringList{u"earlier"_s});
}

// The run.

class TextSetRun : public CommandWindowRun {
protected:
    // Sets the items that the next run reads from the description.
    void setItems(const QStringList& items) { described.items = items; }
    // Answers whether the run got past the busy test and the file-list check: then the window
    // closes itself.
    bool run() {
        ExtractionContext ctx = windowContext();
        RunTextSets(ctx, kLocation);
        return ctx.pastFileCheck;
    }
};

// The items, the input file's bytes, the remove-duplicates option and the expected result texts in
// table order.
struct RunCase {
    const char* name;
    QStringList items;
    QByteArray file;
    bool check1;
    QStringList rows;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class TextSetRunCases : public TextSetRun, public ::testing::WithParamInterface<RunCase> {};

// run() returning true means the run got past the file check. No errors may be reported, and the
// busy flag must be cleared at the end.
TEST_P(TextSetRunCases, OffersEachLineOncePerMatchingItem) {
    const RunCase& c = GetParam();
    setItems(c.items);
    addFile(u"in.txt"_s, c.file);
    described.removeDuplicates = c.check1;
    EXPECT_TRUE(run());
    EXPECT_EQ(RowTexts(host.results, RowForm::ResultText), c.rows);
    EXPECT_TRUE(fake.errors.reports.empty());
    EXPECT_FALSE(busy);
}

const QStringList kVerseItems = {u"i"_s, u"width"_s, u"misery"_s};

// A line is added once for each item it contains, so "Enlightening misery." appears twice, through
// "i" and "misery", unless duplicates are removed. Leading blanks of a line are kept. The empty
// item matches every line except the empty one. Results follow the file's line order, not the
// items' order.
const RunCase kRunCases[] = {
    {"TwiceWithoutRemovingDuplicates",
     kVerseItems,
     "Enlightening misery.\n",
     false,
     {u"Enlightening misery."_s, u"Enlightening misery."_s}},
    {"OnceRemovingDuplicates",
     kVerseItems,
     "Enlightening misery.\n",
     true,
     {u"Enlightening misery."_s}},
    {"CaseIgnored",
     {u"Lost"_s},
     "I, lost, was passing by\n",
     false,
     {u"I, lost, was passing by"_s}},
    {"TrailingBlankOfAnItemCounts", {u"lost "_s}, "I, lost, was passing by\n", false, {}},
    {"LeadingBlanksKept", {u"i"_s}, "   indented line\nnone\n", false, {u"   indented line"_s}},
    {"EmptyItemMatchesEveryTextLine", {u""_s}, "a\n\nb\n", false, {u"a"_s, u"b"_s}},
    {"LinesInFileOrder", {u"b"_s, u"a"_s}, "a1\nb2\nc3\na4\n", false, {u"a1"_s, u"b2"_s, u"a4"_s}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextSetRunCases, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The no-files message comes before any check of the items, even with an empty list, and run()
// returns false, so the window stays open.
TEST_F(TextSetRun, NoFilesIsSaidFirstAndTheWindowStaysOpen) {
    for (const QStringList& items : {QStringList{}, QStringList{u"a"_s}}) {
        fake.dialogs.shown.clear();
        setItems(items);
        EXPECT_FALSE(run());
        EXPECT_EQ(fake.dialogs.messageTexts(), QStringList{kNoFilesMessage});
        EXPECT_FALSE(busy);
    }
}

// With a file but no items, the fill-out message is shown and run() returns true, so the window
// closes. The table's earlier row and column are left as they were, and the busy pointer and flag
// are cleared.
TEST_F(TextSetRun, NoItemsKeepsTheTableAndClosesTheWindow) {
    addFile(u"a.txt"_s, "line\n");
    host.results.appendColumn(u"Earlier"_s, 1000);
    host.results.appendRow(u"earlier result"_s);
    EXPECT_TRUE(run());
    EXPECT_EQ(fake.dialogs.messageTexts(), QStringList{kFillOutItemsMessage});
    EXPECT_EQ(RowTexts(host.results, RowForm::ResultText), QStringList{u"earlier result"_s});
    EXPECT_EQ(host.captions(), QStringList{u"Earlier"_s});
    EXPECT_FALSE(window.busyPointer);
    EXPECT_FALSE(busy);
}

// While a file is read, the first column's caption names it and the window's busy pointer is on.
// After the run the columns are rebuilt: two captions when source filenames are shown, one
// otherwise. The file list is cleared on each pass so that the second pass reads only its own two
// files.
TEST_F(TextSetRun, TheFirstHeaderNamesTheFileBeingReadAndIsPutBackAfter) {
    for (const bool check14 : {false, true}) {
        described.showSourceFilename = check14;
        host.files.clearRows();
        setItems({u"a"_s});
        const QString first = addFile(u"first.txt"_s, "a\n");
        const QString second = addFile(u"second.txt"_s, "a\n");
        QStringList seenHeaders;
        fake.events.onYield = [&](int) {
            seenHeaders.append(host.results.column(0).caption);
            EXPECT_TRUE(window.busyPointer);
        };
        run();
        EXPECT_EQ(seenHeaders, (QStringList{u"Results - Looking at: "_s + first,
                                            u"Results - Looking at: "_s + second}));
        const QStringList expected =
            check14 ? QStringList{u"Source Filename"_s, u"Extraction Results"_s}
                    : QStringList{u"Results"_s};
        EXPECT_EQ(host.captions(), expected);
        EXPECT_FALSE(window.busyPointer);
    }
}

// With source filenames shown, duplicates are judged on the line text alone. The second "dup
// line", from b.txt, is dropped even though its file differs, and the first row's text is a.txt's
// path.
TEST_F(TextSetRun, WithSourceFilenamesDuplicatesAreJudgedOnTheLine) {
    setItems({u"dup"_s});
    const QString a = addFile(u"a.txt"_s, "dup line\n");
    addFile(u"b.txt"_s, "dup line\nother dup\n");
    described.removeDuplicates = true;
    described.showSourceFilename = true;
    run();
    ASSERT_EQ(host.results.size(), 2);
    EXPECT_EQ(host.results.row(0).text, a);
    EXPECT_EQ(RowTexts(host.results, RowForm::ResultText),
              (QStringList{u"dup line"_s, u"other dup"_s}));
}

// The item count taken at the start, 2, bounds the positions compared, while the list itself is
// read as it stands at the time. "c" appended at position 2 is ignored, so the line "c" gives
// nothing. Once "a" is removed, "c" sits at position 1 and matches "a c". Once only "c" remains,
// position 0 matches "b c", and the vanished position 1 causes no error.
TEST_F(TextSetRun, ItemsAreComparedAsTheListStandsWithinTheFirstBound) {
    setItems({u"a"_s, u"b"_s});
    addFile(u"in.txt"_s, "a\nc\na c\nb c\n");
    fake.events.onYield = [&](int count) {
        if (count == 2) {
            described.items.append(u"c"_s);  // position 2, past the bound taken at the start
            redescribe();
        } else if (count == 3) {
            described.items.removeAt(0);  // b, c: c now lies within the bound
            redescribe();
        } else if (count == 4) {
            described.items.removeAt(0);  // c alone; position 1 is gone
            redescribe();
        }
    };
    run();
    EXPECT_EQ(RowTexts(host.results, RowForm::ResultText),
              (QStringList{u"a"_s, u"a c"_s, u"b c"_s}));
    EXPECT_TRUE(fake.errors.reports.empty());
}

TEST_F(TextSetRun, TheTableIsDisabledWhileALineIsScanned) {
    // The second line's result cannot be added: the failure is reported while the line is
    // being scanned, and the table is disabled until the line is done.
    FailingSink sink({2});
    std::vector<bool> enabledAtReport;
    sink.onProblem = [&] { enabledAtReport.push_back(host.resultTableEnabled); };
    setItems({u"x"_s});
    addFile(u"in.txt"_s, "x1\nx2\nx3\n");
    std::vector<bool> enabledAtYield;
    fake.events.onYield = [&](int) { enabledAtYield.push_back(host.resultTableEnabled); };
    ExtractionContext ctx = windowContext(&sink);
    RunTextSets(ctx, kLocation);

    // Every yield sees the table enabled, while the one report sees it disabled; two widget calls,
    // disable and then enable, bracket that report.
    EXPECT_EQ(enabledAtYield, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(enabledAtReport, std::vector<bool>{false});
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].line, 130);
    EXPECT_EQ(sink.reports[0].location, kLocation);
    EXPECT_TRUE(host.resultTableEnabled);
    EXPECT_EQ(host.enabledCalls.size(), 2u);
    // The failed "x2" is left out, and the run carries on to "x3".
    EXPECT_EQ(sink.texts, (QStringList{u"x1"_s, u"x3"_s}));
}

// A thousand results added without any failure never make the run call the table widget, and the
// table stays enabled.
TEST_F(TextSetRun, TheTableWidgetIsLeftAloneWhenNothingCanSeeIt) {
    setItems({u"x"_s});
    QByteArray lines;
    for (int i = 0; i < 1000; ++i) {
        lines += "x line\n";
    }
    addFile(u"in.txt"_s, lines);
    run();
    EXPECT_EQ(host.results.size(), 1000);
    EXPECT_TRUE(host.enabledCalls.empty());
    EXPECT_TRUE(host.resultTableEnabled);
}

// The missing file is reported once as an error, with the command's location and the file's path
// in the description. The run goes on to good.txt and ends with the single "Results" column.
TEST_F(TextSetRun, AnUnreadableFileIsReportedAndTheNextOneRead) {
    setItems({u"x"_s});
    const QString missing = folder.filePath(u"missing.txt"_s);
    host.files.appendRow(missing);
    addFile(u"good.txt"_s, "x1\n");
    run();
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(fake.errors.reports[0].line, 126);
    EXPECT_EQ(fake.errors.reports[0].location, kLocation);
    EXPECT_TRUE(fake.errors.reports[0].description.contains(missing));
    EXPECT_EQ(RowTexts(host.results, RowForm::ResultText), QStringList{u"x1"_s});
    EXPECT_EQ(host.captions(), QStringList{u"Results"_s});
}

// While another run holds the busy flag, a click shows nothing, adds nothing and returns false,
// and the flag stays set.
TEST_F(TextSetRun, AClickDuringARunDoesNothing) {
    busy = true;
    setItems({u"x"_s});
    addFile(u"a.txt"_s, "x\n");
    EXPECT_FALSE(run());
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_EQ(host.results.size(), 0);
    EXPECT_TRUE(busy);
}

// The first yield sets the program-ending flag, and the run stops there: no further yield, no
// result from either line, and the busy flag is cleared. run() is still true, since the file check
// had passed.
TEST_F(TextSetRun, ARunStopsWhenTheProgramEnds) {
    setItems({u"x"_s});
    addFile(u"a.txt"_s, "x1\nx2\n");
    fake.events.onYield = [&](int) { ending = true; };
    EXPECT_TRUE(run());
    EXPECT_EQ(fake.events.count, 1);
    EXPECT_EQ(host.results.size(), 0);
    EXPECT_FALSE(busy);
}

}  // namespace
}  // namespace tallowin::testing
