/*
 * Drives the remove-results commands against a fake host window and a fake platform, with a queued
 * dialog input answering the command's prompt. RemoveResultsByText takes the first-column and
 * second-column filters as a pair, so a filter that throws Failure can play a statement that fails
 * at run time. The tests then read the error reports, the history of the busy flag, the progress
 * texts shown and the rows left in the table. RemoveResultsContaining is run with search options
 * to show how a pattern that does not compile, or one that costs too much on a row, is handled.
 */
#include "results/resultcommands.h"

#include <gtest/gtest.h>

#include "core/failure.h"
#include "core/rowfilters.h"
#include "support/fakehost.h"
#include "support/fakes.h"
#include "support/resulttable.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakeHost;
using testing::FakePlatform;
using testing::RowTexts;

// Has the filter signature but throws at once, so the command's error path runs before any row is
// removed.
qsizetype FailingFilter(RowList&, QStringView, const SearchOptions&, const FilterProgress&) {
    throw Failure(u"Object variable not set"_s);
}

// One failing case: twoColumns chooses the shape of the single row, filters holds the first-column
// and second-column filter, and line is the statement number the report must carry.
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

    // The window fills all three host parameters, and the procedure name given here reappears in
    // the report text.
    RemoveResultsByText(window, window, window, fake.platform, u"Form1.PushButton19_Click"_s,
                        kRemoveContainingPrompt, GetParam().filters);

    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(fake.errors.reports[0].line, GetParam().line);
    // Busy is set and then cleared even though the filter threw.
    EXPECT_EQ(window.busyChanges, (std::vector<bool>{true, false}));
    // The row survives because the filter threw before anything was removed.
    EXPECT_EQ(window.results.size(), 1);
    // The failure goes only to the error reports, never to a message box.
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
    // The report joins the failure description, then CR LF, the prefixed procedure name and its
    // line, then two CRs before the closing request for a screenshot.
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
    // With kFilterProgressRows at 65,536, as the expected text shows, the table has 131,082 rows,
    // half of them "odd".
    const qsizetype rows = 2 * kFilterProgressRows + 10;
    for (qsizetype i = 0; i < rows; ++i) {
        window.results.appendRow(i % 2 == 0 ? u"even"_s : u"odd"_s);
    }
    RemoveResultsByText(window, window, window, fake.platform, u"Form1.PushButton19_Click"_s,
                        kRemoveContainingPrompt, {&RemoveRowsContaining, &RemoveRowsContaining});
    // The 65,541 "even" rows remain.
    EXPECT_EQ(window.results.size(), kFilterProgressRows + 5);
    // Progress is shown after 65,536 and after 131,072 rows have been tested, then reset once.
    ASSERT_EQ(window.shownNow.size(), 3u);
    EXPECT_EQ(window.shownNow[0].second, u"Removing results: 65,536 of 131,082"_s);
    // 131,072 of 131,082 rows tested gives just under 100 percent.
    EXPECT_NEAR(window.shownNow[1].first, 100.0 * 131072 / 131082, 1e-9);
    EXPECT_EQ(window.shownNow[2], (std::pair<double, QString>{0, u"Progress Bar"_s}));
}

// The filter's text compared under the search options: a regular expression that does not
// compile is refused with nothing removed; rows it cannot decide stay, and are counted.
TEST(RemoveResultsWithSearchOptions, RefuseABadPatternAndKeepUndecidedRows) {
    // Forty-one characters on which "^(a+)+$" needs heavy backtracking before it can fail, so the
    // row cannot be decided.
    const QString hard = QString(40, u'a') + u'b';
    const struct {
        QString text;
        QStringList remaining;
        QStringList messages;
    } cases[] = {
        {u"[ab"_s,
         {u"ERR 1"_s, u"error"_s, hard},
         {u"The regular expression cannot be used: missing terminating ] for character class "
          u"at offset 3"_s}},
        {u"^(a+)+$"_s,
         {u"ERR 1"_s, u"error"_s, hard},
         {u"1 result was kept: the regular expression needs too much work on it."_s}},
        {u"^E.R\\b"_s, {u"error"_s, hard}, {}},
    };
    // Each case starts from fresh fakes and the same three rows.
    for (const auto& c : cases) {
        FakePlatform fake;
        fake.dialogs.inputs.enqueue(c.text);
        FakeHost window;
        for (const QString& row : {u"ERR 1"_s, u"error"_s, hard}) {
            window.results.appendRow(row);
        }
        // Under these options the last case shows that matching is case-sensitive: "^E.R\\b"
        // removes "ERR 1" but keeps "error".
        RemoveResultsContaining(window, window, window, fake.platform,
                                u"Form1.PushButton19_Click"_s, {true, false, true});
        EXPECT_EQ(RowTexts(window.results), c.remaining) << c.text.toStdString();
        EXPECT_EQ(fake.dialogs.messageTexts(), c.messages) << c.text.toStdString();
        EXPECT_TRUE(fake.errors.reports.empty());
        // A refused pattern may return before busy is ever set, so an empty history counts as not
        // busy.
        EXPECT_EQ(window.busyChanges.empty() ? false : window.busyChanges.back(), false);
    }
}

}  // namespace
}  // namespace tallowin
