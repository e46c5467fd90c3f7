#include "results/resultcommands.h"

#include <gtest/gtest.h>

#include "core/failure.h"
#include "core/rowfilters.h"
#include "support/fakehost.h"
#include "support/fakes.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakeHost;
using testing::FakePlatform;

qsizetype FailingFilter(RowList&, QStringView, const SearchOptions&, const FilterProgress&) {
    throw Failure(u"Object variable not set"_s);
}

struct FailingStatementCase {
    const char* name;
    bool twoColumns;
    ResultRowFilters filters;
    int line;
};

class RemoveResultsFailure : public ::testing::TestWithParam<FailingStatementCase> {};

// The failing filter is reported with its statement's number, and the command still puts
// the pointer back.
TEST_P(RemoveResultsFailure, IsReportedAtTheFilterStatement) {
    FakePlatform fake;
    fake.dialogs.inputs.enqueue(u"apple"_s);
    FakeHost window;
    if (GetParam().twoColumns) {
        window.results.appendRow(u"/data/a.csv"_s, u"apple"_s);
    } else {
        window.results.appendRow(u"apple"_s);
    }

    RemoveResultsByText(window, window, window, fake.platform, u"Form1.PushButton19_Click"_s,
                        kRemoveContainingPrompt, GetParam().filters);

    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(fake.errors.reports[0].line, GetParam().line);
    EXPECT_EQ(window.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(window.results.size(), 1);
    EXPECT_TRUE(fake.dialogs.messageTexts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Statements, RemoveResultsFailure,
    ::testing::Values(
        FailingStatementCase{"FirstColumnFilter", false, {&FailingFilter, &FailingFilter}, 112},
        FailingStatementCase{
            "SecondColumnFilter", true, {&RemoveRowsContaining, &FailingFilter}, 116}),
    [](const auto& info) { return std::string(info.param.name); });

// The worked example: a failure of the second-column filter of "Remove Results Containing X".
TEST(RemoveResultsFailureReport, ReadsAsTheWorkedExample) {
    FakePlatform fake;
    fake.dialogs.inputs.enqueue(u"x"_s);
    FakeHost window;
    window.results.appendRow(u"/data/a.csv"_s, u"x"_s);

    RemoveResultsByText(window, window, window, fake.platform, u"Form1.PushButton19_Click"_s,
                        kRemoveContainingPrompt, {&RemoveRowsContaining, &FailingFilter});

    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(fake.errors.reports[0].text(),
              u"Object variable not set\r\nin Vellumark2021/08/31.Form1.PushButton19_Click at "
              u"line 116\r\rPlease email screenshot of this message to support@quenby.example"_s);
    EXPECT_EQ(window.busyChanges.back(), false);
}

// A filter over many rows shows how far it got at once (it never yields), and the bar goes
// back to rest after it.
TEST(RemoveResultsProgress, ShowsHowManyRowsWereTested) {
    FakePlatform fake;
    fake.dialogs.inputs.enqueue(u"odd"_s);
    FakeHost window;
    const qsizetype rows = 2 * kFilterProgressRows + 10;
    for (qsizetype i = 0; i < rows; ++i) {
        window.results.appendRow(i % 2 == 0 ? u"even"_s : u"odd"_s);
    }
    RemoveResultsByText(window, window, window, fake.platform, u"Form1.PushButton19_Click"_s,
                        kRemoveContainingPrompt, {&RemoveRowsContaining, &RemoveRowsContaining});
    EXPECT_EQ(window.results.size(), kFilterProgressRows + 5);
    ASSERT_EQ(window.shownNow.size(), 3u);
    EXPECT_EQ(window.shownNow[0].second, u"Removing results: 65,536 of 131,082"_s);
    EXPECT_NEAR(window.shownNow[1].first, 100.0 * 131072 / 131082, 1e-9);
    EXPECT_EQ(window.shownNow[2], (std::pair<double, QString>{0, u"Progress Bar"_s}));
}

}  // namespace
}  // namespace tallowin
