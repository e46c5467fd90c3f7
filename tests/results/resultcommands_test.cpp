#include "results/resultcommands.h"

#include <gtest/gtest.h>

#include "core/failure.h"
#include "core/rowfilters.h"
#include "support/fakes.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakePlatform;

class RecordingResultWindow final : public ResultWindow {
public:
    ListViewModel& resultTable() override { return table; }
    void setBusyPointer(bool busy) override { pointer.push_back(busy); }
    void setProgressText(const QString& text) override { progress.append(text); }

    void showProgressNow(double percent, const QString& text) override {
        shown.emplace_back(percent, text);
    }

    ListViewModel table;
    std::vector<bool> pointer;
    QStringList progress;
    std::vector<std::pair<double, QString>> shown;
};

void FailingFilter(ListViewModel&, QStringView, const FilterProgress&) {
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
    RecordingResultWindow window;
    if (GetParam().twoColumns) {
        window.table.appendRow(u"/data/a.csv"_s, u"apple"_s);
    } else {
        window.table.appendRow(u"apple"_s);
    }

    RemoveResultsByText(window, fake.platform, u"Form1.PushButton19_Click"_s,
                        kRemoveContainingPrompt, GetParam().filters);

    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(fake.errors.reports[0].line, GetParam().line);
    EXPECT_EQ(window.pointer, (std::vector<bool>{true, false}));
    EXPECT_EQ(window.table.size(), 1);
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
    RecordingResultWindow window;
    window.table.appendRow(u"/data/a.csv"_s, u"x"_s);

    RemoveResultsByText(window, fake.platform, u"Form1.PushButton19_Click"_s,
                        kRemoveContainingPrompt, {&RemoveRowsContaining, &FailingFilter});

    ASSERT_EQ(fake.errors.reports.size(), 1u);
    EXPECT_EQ(fake.errors.reports[0].text(),
              u"Object variable not set\r\nin Vellumark2021/08/31.Form1.PushButton19_Click at "
              u"line 116\r\rPlease email screenshot of this message to support@quenby.example"_s);
    EXPECT_EQ(window.pointer.back(), false);
}

// A filter over many rows shows how far it got at once (it never yields), and the bar goes
// back to rest after it.
TEST(RemoveResultsProgress, ShowsHowManyRowsWereTested) {
    FakePlatform fake;
    fake.dialogs.inputs.enqueue(u"odd"_s);
    RecordingResultWindow window;
    const qsizetype rows = 2 * kFilterProgressRows + 10;
    for (qsizetype i = 0; i < rows; ++i) {
        window.table.appendRow(i % 2 == 0 ? u"even"_s : u"odd"_s);
    }
    RemoveResultsByText(window, fake.platform, u"Form1.PushButton19_Click"_s,
                        kRemoveContainingPrompt, {&RemoveRowsContaining, &RemoveRowsContaining});
    EXPECT_EQ(window.table.size(), kFilterProgressRows + 5);
    ASSERT_EQ(window.shown.size(), 3u);
    EXPECT_EQ(window.shown[0].second, u"Removing results: 65,536 of 131,082"_s);
    EXPECT_NEAR(window.shown[1].first, 100.0 * 131072 / 131082, 1e-9);
    EXPECT_EQ(window.shown[2], (std::pair<double, QString>{0, u"Progress Bar"_s}));
}

}  // namespace
}  // namespace tallowin
