#include "extract/linecommands.h"

#include <gtest/gtest.h>

#include "fakehost.h"
#include "support/fakes.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakeExtractionHost;
using testing::FakePlatform;
using testing::TempFolder;

class LineCommandSearchText : public ::testing::Test {
protected:
    TempFolder folder;
    FakePlatform fake;
    FakeExtractionHost host;
    bool busy = false;
    ExtractionContext context{host, fake.platform, busy};
};

// The text is taken again for every line (and once for the empty-text check), so an edit
// during the run counts from the next line on.
TEST_F(LineCommandSearchText, IsReadForEveryLine) {
    host.files.appendRow(folder.write(u"a.csv"_s, "a1\nb1\na2\nb2\n"));
    int reads = 0;
    QString text = u"A"_s;
    fake.events.onYield = [&](int count) {
        if (count == 4) {  // before the third line
            text = u"B"_s;
        }
    };

    ExtractLinesContaining(context, u"Form1.PushButton2_Click"_s, [&] {
        ++reads;
        return text;
    });

    EXPECT_EQ(reads, 1 + 4);
    EXPECT_EQ(host.resultRows(), (QStringList{u"a1"_s, u"b2"_s}));
}

struct EmptiedCase {
    const char* name;
    bool containing;
    QStringList rows;
};

class SearchTextEmptiedDuringRun : public LineCommandSearchText,
                                   public ::testing::WithParamInterface<EmptiedCase> {};

// An emptied box occurs in every non-empty line and in no empty one.
TEST_P(SearchTextEmptiedDuringRun, MatchesEveryNonEmptyLineFromThenOn) {
    host.files.appendRow(folder.write(u"a.csv"_s, "zz\nxx\n\nyy\n"));
    QString text = u"q"_s;
    fake.events.onYield = [&](int count) {
        if (count == 3) {  // before the second line
            text.clear();
        }
    };
    const auto source = [&] { return text; };
    if (GetParam().containing) {
        ExtractLinesContaining(context, u"Form1.PushButton2_Click"_s, source);
    } else {
        ExtractLinesNotContaining(context, u"Form1.PushButton8_Click"_s, source);
    }
    EXPECT_EQ(host.resultRows(), GetParam().rows);
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, SearchTextEmptiedDuringRun,
                         ::testing::Values(EmptiedCase{"Containing", true, {u"xx"_s, u"yy"_s}},
                                           EmptiedCase{
                                               "NotContaining", false, {u"zz"_s, QString()}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowin
