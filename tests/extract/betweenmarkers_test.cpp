/*
 * Tests the between-markers extraction both directly, through ExtractBetweenMarkers and
 * FindStretchesBetweenMarkers, and through RunBetweenMarkers driven by a faked command window.
 * Each MarkerCase is checked twice against the same expected list: once by the pure function and
 * once by a full run over a single file, so the two must agree. Refusal cases check that missing
 * markers or a missing file list give exactly one dialog and leave an earlier results table as it
 * was. The remaining tests cover a busy window, a source filename column, duplicate removal, a
 * long file, progress, markers changed mid-run, an unreadable file and the program ending.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "commandwindowfakes.h"
#include "extract/betweenmarkers.h"
#include "support/extractionfixture.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

// Passed as the location of every run and expected back in each error report.
const QString kLocation = u"Form2.PushButton4_Click"_s;

// One example: a text, its two markers, and the stretches expected, each keeping its start marker
// and dropping its end marker.
struct MarkerCase {
    const char* name;
    QString text;
    QString start;
    QString end;
    QStringList expected;
};

// Lets gtest name a failing case by its name instead of dumping the struct.
void PrintTo(const MarkerCase& c, std::ostream* os) {
    *os << c.name;
}

// The expected values follow one rule: cut the text at each end marker, drop the piece after the
// last one, and keep each piece from its first start marker on. For example, "The rain in
// spain..." cut at n gives "The rai", " i", " spai", " falls mai", "ly o" and " the plai", and
// only the third and last contain p. The start marker is found in any case, but the end marker
// only as written.
const MarkerCase kMarkerCases[] = {
    {"RainInSpain",
     u"The rain in spain falls mainly on the plain."_s,
     u"p"_s,
     u"n"_s,
     {u"pai"_s, u"plai"_s}},
    {"BracketsTwice", u"a[b]e[d]"_s, u"["_s, u"]"_s, {u"[b"_s, u"[d"_s}},
    {"BracketWithoutClosingEnd", u"[a][b"_s, u"["_s, u"]"_s, {u"[a"_s}},
    {"EndBeforeFirstStart", u"a]b[e]"_s, u"["_s, u"]"_s, {u"[e"_s}},
    {"FirstStartToEnd", u"x1 x2 y"_s, u"x"_s, u"y"_s, {u"x1 x2 "_s}},
    {"StartFoundInAnyCase", u"start here END"_s, u"START"_s, u"END"_s, {u"start here "_s}},
    {"EndMatchedWithCase", u"start here END"_s, u"START"_s, u"end"_s, {}},
    {"SameMarkerNeverFound", u"a|b|c|"_s, u"|"_s, u"|"_s, {}},
    {"SameLetterOnlyUpperCaseCuts", u"xaxAz"_s, u"A"_s, u"A"_s, {u"ax"_s}},
    {"EmptyText", u""_s, u"x"_s, u"y"_s, {}},
    {"NoEndMarker", u"x and more x"_s, u"x"_s, u"y"_s, {}},
    {"SpansLines",
     u"head X one\r\ntwo\nthree Y tail"_s,
     u"X"_s,
     u"Y"_s,
     {u"X one\r\ntwo\nthree "_s}},
    {"OneBlankStart", u"ab cd|ef gh|"_s, u" "_s, u"|"_s, {u" cd"_s, u" gh"_s}},
    // The third Y is left over after the first cut and starts the next piece.
    {"EndMarkersDoNotOverlap", u"s1YYYs2YY"_s, u"ys"_s, u"YY"_s, {u"Ys2"_s}},
    {"PiecesWithoutStartSkipped", u"aa;Sb;cc;Sd;"_s, u"s"_s, u";"_s, {u"Sb"_s, u"Sd"_s}},
    {"FoldsBeyondAscii", u"x\u00E9t\u00E9Z"_s, u"\u00C9"_s, u"Z"_s, {u"\u00E9t\u00E9"_s}},
};

// Combines the faked command window with the case list so each case runs through a whole window.
class MarkerExamples : public CommandWindowRun, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerExamples, ExtractBetweenMarkersGivesTheStretches) {
    const MarkerCase& c = GetParam();
    EXPECT_EQ(ExtractBetweenMarkers(c.text, c.start, c.end), c.expected);
}

// An earlier row is in the table, yet only the case's stretches remain afterwards, under a single
// Results caption because no source filename is asked for.
TEST_P(MarkerExamples, TheRunAddsEveryStretchOfAFile) {
    const MarkerCase& c = GetParam();
    described.startMarker = c.start;
    described.endMarker = c.end;
    addFile(u"in.txt"_s, c.text.toUtf8());
    host.results.appendRow(u"earlier result"_s);
    ExtractionContext ctx = windowContext();

    RunBetweenMarkers(ctx, kLocation);

    EXPECT_EQ(RowTexts(host.results, RowForm::ResultText), c.expected);
    EXPECT_EQ(host.captions(), QStringList{u"Results"_s});
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_TRUE(fake.errors.reports.empty());
    EXPECT_FALSE(busy);
}

// Names each instance after its case so failures read as names instead of indices.
INSTANTIATE_TEST_SUITE_P(Cases, MarkerExamples, ::testing::ValuesIn(kMarkerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first stretch's data pointer is the text's own, so stretches are views and are valid only
// while the text lives.
TEST(FindStretchesBetweenMarkers, StretchesAreViewsIntoTheText) {
    const QString text = u"<a>1</a><a>2</a>"_s;
    const std::vector<QStringView> stretches = FindStretchesBetweenMarkers(text, u"<a>", u"</a>");
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_EQ(stretches[0].data(), text.constData());
    EXPECT_EQ(stretches[1].toString(), u"<a>2"_s);
}

TEST(FindStretchesBetweenMarkers, AnEmptyEndMarkerCutsNothingAndFindsNothing) {
    EXPECT_TRUE(FindStretchesBetweenMarkers(u"x1 y", u"x", u"").empty());
}

// Each run builds its context from the window at that moment and reports under kLocation.
class MarkerRun : public CommandWindowRun {
protected:
    void run() {
        ExtractionContext ctx = windowContext();
        RunBetweenMarkers(ctx, kLocation);
    }
};

// withFile decides whether a file is listed; message is the exact dialog text expected.
struct RefusalCase {
    const char* name;
    QString start;
    QString end;
    bool withFile;
    QString message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class MarkerRefusals : public MarkerRun, public ::testing::WithParamInterface<RefusalCase> {};

// The earlier column of width 1000 and its row must both survive, and the dialog uses the
// platform's short title with no icon.
TEST_P(MarkerRefusals, OneMessageAndTheTableUntouched) {
    const RefusalCase& c = GetParam();
    described.startMarker = c.start;
    described.endMarker = c.end;
    if (c.withFile) {
        addFile(u"a.txt"_s, "x1 y");
    }
    host.results.appendColumn(u"Earlier"_s, 1000);
    host.results.appendRow(u"earlier result"_s);
    fake.platform.shortTitle = u"Short"_s;

    run();

    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].text, c.message);
    EXPECT_EQ(fake.dialogs.shown[0].caption, u"Short"_s);
    EXPECT_EQ(fake.dialogs.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(RowTexts(host.results, RowForm::ResultText), QStringList{u"earlier result"_s});
    EXPECT_EQ(host.captions(), QStringList{u"Earlier"_s});
    EXPECT_FALSE(busy);
}

// A blank marker counts as filled in: the case with two blanks gets the no-files message, not the
// markers one.
const RefusalCase kRefusals[] = {
    // The markers are checked before the file list.
    {"BothEmptyNoFiles", u""_s, u""_s, false, kFillOutMarkersMessage},
    {"StartEmpty", u""_s, u"y"_s, true, kFillOutMarkersMessage},
    {"EndEmpty", u"x"_s, u""_s, true, kFillOutMarkersMessage},
    {"EndEmptyNoFiles", u"x"_s, u""_s, false, kFillOutMarkersMessage},
    {"NoFiles", u"x"_s, u"y"_s, false, kNoFilesMessage},
    {"BlankMarkersNoFiles", u" "_s, u" "_s, false, kNoFilesMessage},
};

INSTANTIATE_TEST_SUITE_P(Cases, MarkerRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// With busy already set, the run touches neither the dialogs nor the table and leaves busy set.
TEST_F(MarkerRun, AClickDuringARunDoesNothing) {
    busy = true;
    described.startMarker = u"x"_s;
    described.endMarker = u"y"_s;
    addFile(u"a.txt"_s, "x1 y");
    run();
    EXPECT_TRUE(busy);
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_EQ(host.results.size(), 0);
    EXPECT_EQ(host.results.columnTotal(), 0);
}

// With source filenames, the path goes in the row text and the stretch in its subitem; a.txt gives
// two rows in order before b.txt.
TEST_F(MarkerRun, TwoFilesWithSourceFilenameCarryTheirPaths) {
    described.startMarker = u"["_s;
    described.endMarker = u"]"_s;
    const QString a = addFile(u"a.txt"_s, "[1] [2]");
    const QString b = addFile(u"b.txt"_s, "[3]");
    described.showSourceFilename = true;
    run();
    EXPECT_EQ(host.captions(), (QStringList{u"Source Filename"_s, u"Extraction Results"_s}));
    ASSERT_EQ(host.results.size(), 3);
    const QString paths[] = {a, a, b};
    const QString texts[] = {u"[1"_s, u"[2"_s, u"[3"_s};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(host.results.row(i).text, paths[i]);
        EXPECT_EQ(host.results.row(i).subItem, texts[i]);
    }
}

TEST_F(MarkerRun, DuplicatesAreDroppedAcrossFilesWhenAsked) {
    described.startMarker = u"["_s;
    described.endMarker = u"]"_s;
    addFile(u"a.txt"_s, "[1] [2] [1]");
    addFile(u"b.txt"_s, "[2] [3]");
    described.removeDuplicates = true;
    run();
    EXPECT_EQ(RowTexts(host.results, RowForm::ResultText),
              (QStringList{u"[1"_s, u"[2"_s, u"[3"_s}));
}

// The start marker sits at characters 65530 to 65538 and is given in lower case. The expected
// length is 9 for the marker, 4 for body and 70000 for the b's, with the end marker left out.
TEST_F(MarkerRun, AStretchAcrossThe65536thCharacterIsFound) {
    // The start marker itself straddles the 65536th character, and its end marker lies far
    // beyond it.
    QByteArray text(65530, 'a');
    text += "<<START>>body";
    text += QByteArray(70000, 'b');
    text += "<<END>>tail";
    described.startMarker = u"<<start>>"_s;
    described.endMarker = u"<<END>>"_s;
    addFile(u"long.txt"_s, text);
    run();
    ASSERT_EQ(host.results.size(), 1);
    const QString found = host.results.text(0);
    EXPECT_TRUE(found.startsWith(u"<<START>>body"_s));
    EXPECT_EQ(found.size(), 9 + 4 + 70000);
}

// Four files give progress 25, 50, 75 and 100, each followed by a reset to 0. The busy pointer is
// on at every yield and off once the run ends.
TEST_F(MarkerRun, EachFileShowsItsProgressAndThenRests) {
    described.startMarker = u"x"_s;
    described.endMarker = u"y"_s;
    const QStringList names = {u"one.csv"_s, u"two.csv"_s, u"three.csv"_s, u"four.csv"_s};
    for (const QString& name : names) {
        addFile(name, "x1 y");
    }
    std::vector<bool> busyAtYield;
    fake.events.onYield = [&](int) { busyAtYield.push_back(window.busyPointer); };
    run();
    EXPECT_EQ(busyAtYield, std::vector<bool>(4, true));
    // The display rests after every file, not only after the last.
    EXPECT_EQ(host.progressValues, (std::vector<double>{25, 0, 50, 0, 75, 0, 100, 0}));
    QStringList texts;
    for (const QString& name : names) {
        texts << u"Processing: "_s + name << u"Progress Bar"_s;
    }
    EXPECT_EQ(host.progressTexts, texts);
    EXPECT_FALSE(window.busyPointer);
    EXPECT_FALSE(busy);
}

// At the second yield the start marker becomes B; the first file already gave a1, and the second
// file, read afterwards, matches B against b2 in any case.
TEST_F(MarkerRun, MarkersChangedDuringARunApplyToTheNextFile) {
    described.startMarker = u"a"_s;
    described.endMarker = u";"_s;
    addFile(u"1.txt"_s, "a1;b1;");
    addFile(u"2.txt"_s, "a2;b2;");
    fake.events.onYield = [&](int count) {
        if (count == 2) {
            described.startMarker = u"B"_s;
            redescribe();
        }
    };
    run();
    EXPECT_EQ(RowTexts(host.results, RowForm::ResultText), (QStringList{u"a1"_s, u"b2"_s}));
}

// The missing file is listed first; it gives one report carrying its path, and good.txt is still
// read.
TEST_F(MarkerRun, AnUnreadableFileIsReportedAndTheNextOneRead) {
    described.startMarker = u"x"_s;
    described.endMarker = u"y"_s;
    const QString missing = folder.filePath(u"missing.txt"_s);
    host.files.appendRow(missing);
    addFile(u"good.txt"_s, "x1 y");
    run();
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(fake.errors.reports[0].location, kLocation);
    EXPECT_EQ(fake.errors.reports[0].line, 122);
    EXPECT_TRUE(fake.errors.reports[0].description.contains(missing));
    EXPECT_EQ(RowTexts(host.results, RowForm::ResultText), QStringList{u"x1 "_s});
    EXPECT_EQ(host.progressTexts.back(), u"Progress Bar"_s);
    EXPECT_FALSE(window.busyPointer);
}

// Setting ending at the first yield stops the run after that one yield, before any row is added,
// and busy is still cleared.
TEST_F(MarkerRun, ARunStopsWhenTheProgramEnds) {
    described.startMarker = u"x"_s;
    described.endMarker = u"y"_s;
    addFile(u"1.txt"_s, "x1 y");
    addFile(u"2.txt"_s, "x2 y");
    fake.events.onYield = [&](int) { ending = true; };
    run();
    EXPECT_EQ(fake.events.count, 1);
    EXPECT_EQ(host.results.size(), 0);
    EXPECT_FALSE(busy);
}

}  // namespace
}  // namespace tallowin::testing
