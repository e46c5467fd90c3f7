#include "extract/linecommands.h"

#include <gtest/gtest.h>

#include "support/containingcases.h"
#include "support/extractionfixture.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

class LineCommandSearchText : public testing::ExtractionTest {
protected:
    ExtractionContext ctx = context();
};

// The search text can only change while a run lets events through, so it is taken at yields,
// not for every line: over a file of a thousand lines with two hits it is read a few times.
TEST_F(LineCommandSearchText, IsReadAtYieldsNotForEveryLine) {
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i) {
        bytes += (i == 10 || i == 500) ? "has needle\n" : "plain line\n";
    }
    addFile(u"a.csv"_s, bytes);
    int reads = 0;
    ExtractLinesContaining(ctx, u"Form1.PushButton2_Click"_s, [&] {
        ++reads;
        return u"NEEDLE"_s;
    });
    EXPECT_EQ(host.rows(), (QStringList{u"has needle"_s, u"has needle"_s}));
    EXPECT_LE(reads, fake.events.count + 2);
    EXPECT_LT(reads, 10);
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
    QString text = u"A"_s;
    fake.events.onYield = [&](int) {
        if (host.results.size() == 1) {
            text = u"B"_s;
        }
    };
    ExtractLinesContaining(ctx, u"Form1.PushButton2_Click"_s, [&] { return text; });
    EXPECT_EQ(host.rows(), (QStringList{u"a1"_s, u"b1"_s, u"b2"_s}));
}

// An emptied box occurs in every non-empty line and in no empty one.
TEST_P(SearchTextEditedAtAYield, EmptiedMatchesEveryNonEmptyLineFromThenOn) {
    for (const bool containing : {true, false}) {
        host.files.clearRows();
        addFile(u"a.csv"_s, Encoded(u"zz\nxx\n\nyy\n"_s, GetParam().utf16));
        QString text = u"q"_s;
        // The second yield comes once the file's text is there: before its first line, or
        // before its bytes are searched.
        fake.events.count = 0;
        fake.events.onYield = [&](int count) {
            if (count == 2) {
                text.clear();
            }
        };
        const auto source = [&] { return text; };
        if (containing) {
            ExtractLinesContaining(ctx, u"Form1.PushButton2_Click"_s, source);
            EXPECT_EQ(host.rows(), (QStringList{u"zz"_s, u"xx"_s, u"yy"_s}));
        } else {
            ExtractLinesNotContaining(ctx, u"Form1.PushButton8_Click"_s, source);
            EXPECT_EQ(host.rows(), QStringList{QString()});
        }
        EXPECT_TRUE(fake.dialogs.shown.empty());
    }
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
    host.dedupe = c.removeDuplicates;
    host.showSource = c.showSource;
    ExtractionContext ctx = context();
    const auto text = [&] { return c.searchText; };
    if (c.command == ContainingCommand::Containing) {
        ExtractLinesContaining(ctx, u"Form1.PushButton2_Click"_s, text);
    } else {
        ExtractLinesNotContaining(ctx, u"Form1.PushButton8_Click"_s, text);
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
