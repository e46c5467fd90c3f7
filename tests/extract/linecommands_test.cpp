#include "extract/linecommands.h"

#include <gtest/gtest.h>

#include "support/containingcases.h"
#include "support/extractionfixture.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

class LineCommandSearchText : public testing::ExtractionTest {
protected:
    // A run of `command` with `described` as it stands.
    void run(void (*command)(ExtractionContext&, const QString&), const QString& location) {
        ExtractionContext ctx = context();
        command(ctx, location);
    }
};

// The search text can only change while a run lets events through, so the test takes it anew
// at yields only, and a file searched as bytes yields at its hits, not at every line: over a
// file of a thousand lines with two hits it is taken a few times.
TEST_F(LineCommandSearchText, IsTakenAtYieldsNotForEveryLine) {
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i) {
        bytes += (i == 10 || i == 500) ? "has needle\n" : "plain line\n";
    }
    addFile(u"a.csv"_s, bytes);
    described.text = u"NEEDLE"_s;
    // Every yield hands the run the description again, as a window does at each edit; each
    // is then taken once more.
    fake.events.onYield = [&](int) { redescribe(); };
    run(&ExtractLinesContaining, u"Form1.PushButton2_Click"_s);
    EXPECT_EQ(host.rows(), (QStringList{u"has needle"_s, u"has needle"_s}));
    EXPECT_LT(fake.events.count, 10);
}

struct EncodedCase {
    const char* name;
    bool utf16;  // read as decoded text, one line at a time; otherwise searched as bytes
};

QByteArray Encoded(const QString& text, bool utf16) {
    if (!utf16) {
        return text.toUtf8();
    }
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

class SearchTextEditedAtAYield : public LineCommandSearchText,
                                 public ::testing::WithParamInterface<EncodedCase> {};

// An edit made while the run yields counts from the next line on, whichever way the file is
// searched.
TEST_P(SearchTextEditedAtAYield, CountsFromTheNextLine) {
    addFile(u"a.csv"_s, Encoded(u"a1\nb1\na2\nb2\n"_s, GetParam().utf16));
    described.text = u"A"_s;
    fake.events.onYield = [&](int) {
        if (host.results.size() == 1 && described.text != u"B"_s) {
            described.text = u"B"_s;
            redescribe();
        }
    };
    run(&ExtractLinesContaining, u"Form1.PushButton2_Click"_s);
    EXPECT_EQ(host.rows(), (QStringList{u"a1"_s, u"b1"_s, u"b2"_s}));
}

// An emptied box occurs in every non-empty line and in no empty one.
TEST_P(SearchTextEditedAtAYield, EmptiedMatchesEveryNonEmptyLineFromThenOn) {
    for (const bool containing : {true, false}) {
        host.files.clearRows();
        addFile(u"a.csv"_s, Encoded(u"zz\nxx\n\nyy\n"_s, GetParam().utf16));
        described.text = u"q"_s;
        // The second yield comes once the file's text is there: before its first line, or
        // before its bytes are searched.
        fake.events.count = 0;
        fake.events.onYield = [&](int count) {
            if (count == 2) {
                described.text.clear();
                redescribe();
            }
        };
        if (containing) {
            run(&ExtractLinesContaining, u"Form1.PushButton2_Click"_s);
            EXPECT_EQ(host.rows(), (QStringList{u"zz"_s, u"xx"_s, u"yy"_s}));
        } else {
            run(&ExtractLinesNotContaining, u"Form1.PushButton8_Click"_s);
            EXPECT_EQ(host.rows(), QStringList{QString()});
        }
        EXPECT_TRUE(fake.dialogs.shown.empty());
    }
}

// The search options on every shape a line comes in: bytes, UTF-16, and lines so long they are
// read in pieces (with 16-byte blocks, past 64 bytes), where whole words and regular
// expressions see the whole line.
TEST_P(SearchTextEditedAtAYield, SearchOptionsSeeWholeLinesOfEveryShape) {
    const QString padding(70, u'.');
    const QString text = u"concat\n"_s + padding + u"concat cat"_s + padding + u"\nx"_s + padding +
                         u"a1234b\ncat\n"_s + padding + u"cats\n"_s;
    const struct {
        QString searchText;
        SearchOptions options;
        QStringList rows;
    } cases[] = {
        {u"cat"_s, {false, true, false}, {padding + u"concat cat"_s + padding, u"cat"_s}},
        {u"CAT"_s, {true, false, false}, {}},
        {u"a\\d{4}b$"_s, {false, false, true}, {u"x"_s + padding + u"a1234b"_s}},
        {u"^cat"_s, {false, true, true}, {u"cat"_s}},
    };
    for (const auto& c : cases) {
        host.files.clearRows();
        host.results.clearRows();
        addFile(u"a.csv"_s, Encoded(text, GetParam().utf16));
        described.text = c.searchText;
        described.search = c.options;
        ExtractionContext ctx = context(nullptr, 16);
        ExtractLinesContaining(ctx, u"Form1.PushButton2_Click"_s);
        EXPECT_EQ(host.rows(), c.rows) << c.searchText.toStdString();
        EXPECT_TRUE(fake.errors.reports.empty());
    }
}

// A text edited while a line too long to be read whole comes in pieces: that line is decided by
// the text it began with, the lines after it by the new one.
TEST_P(SearchTextEditedAtAYield, ALongLineKeepsTheTextItBeganWith) {
    const QString longLine = QString(100, u'.') + u"apple"_s + QString(100, u'.');
    addFile(u"a.csv"_s, Encoded(u"x\n"_s + longLine + u"\npear\napple\n"_s, GetParam().utf16));
    described.text = u"apple"_s;
    described.search = {false, true, false};
    bool edited = false;
    fake.events.onYield = [&](int count) {
        if (count >= 4 && !edited) {
            edited = true;
            described.text = u"pear"_s;
            redescribe();
        }
    };
    ExtractionContext ctx = context(nullptr, 16);
    ExtractLinesContaining(ctx, u"Form1.PushButton2_Click"_s);
    EXPECT_TRUE(edited);
    EXPECT_EQ(host.rows(), (QStringList{longLine, u"pear"_s}));
}

// A line the expression cannot decide is a problem naming the line, counted across blocks and
// in long lines, in bytes and in UTF-16; the run goes on.
TEST_P(SearchTextEditedAtAYield, AnUndecidedLineIsAProblemNamingIt) {
    const QString hard = QString(40, u'a') + u'b';
    const QString path = addFile(
        u"h.csv"_s, Encoded(u"aa\r\n"_s + QString(100, u'.') + u"\nb\n"_s + hard + u"\naaa"_s,
                            GetParam().utf16));
    described.text = u"^(a+)+$"_s;
    described.search.regex = true;
    ExtractionContext ctx = context(nullptr, 16);
    ExtractLinesContaining(ctx, u"Form1.PushButton2_Click"_s);
    EXPECT_EQ(host.rows(), (QStringList{u"aa"_s, u"aaa"_s}));
    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(fake.errors.reports[0].description,
              u"The regular expression needs too much work on line 4 of "_s + path);
    EXPECT_EQ(fake.errors.reports[0].location, u"Form1.PushButton2_Click"_s);
}

INSTANTIATE_TEST_SUITE_P(Paths, SearchTextEditedAtAYield,
                         ::testing::Values(EncodedCase{"Bytes", false}, EncodedCase{"Utf16", true}),
                         [](const auto& info) { return std::string(info.param.name); });

using testing::ContainingCase;
using testing::ContainingCommand;

class SharedContainingCases : public testing::ExtractionTest,
                              public ::testing::WithParamInterface<ContainingCase> {};

// The rows of each case straight from the engine, each source as its file's path.
TEST_P(SharedContainingCases, GiveTheirRows) {
    const ContainingCase& c = GetParam();
    const QStringList paths = addFiles(c.files);
    described.removeDuplicates = c.removeDuplicates;
    described.showSourceFilename = c.showSource;
    described.text = c.searchText;
    described.search = c.search;
    ExtractionContext ctx = context();
    if (c.command == ContainingCommand::Containing) {
        ExtractLinesContaining(ctx, u"Form1.PushButton2_Click"_s);
    } else {
        ExtractLinesNotContaining(ctx, u"Form1.PushButton8_Click"_s);
    }
    EXPECT_EQ(host.rows(), c.rowTexts(paths, u"|"));
    const QStringList expectedCaptions =
        c.showSource ? QStringList{u"Source Filename"_s, u"Extraction Results"_s}
                     : QStringList{u"Results"_s};
    EXPECT_EQ(host.captions(), expectedCaptions);
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_TRUE(fake.errors.reports.empty());
    EXPECT_FALSE(busy);
    EXPECT_FALSE(host.busyPointer);
}

INSTANTIATE_TEST_SUITE_P(Shared, SharedContainingCases,
                         ::testing::ValuesIn(testing::ContainingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowin
