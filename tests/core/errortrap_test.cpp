#include <gtest/gtest.h>

#include "core/errortrap.h"
#include "core/failure.h"
#include "support/fakes.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::RecordingErrorReporter;

TEST(ErrorReportText, HasTheExactLayout) {
    EXPECT_EQ(ErrorReportText(u"File not found: /d/a.csv"_s, u"Form1.PushButton19_Click"_s, 116),
              u"File not found: /d/a.csv\r\nin Vellumark2021/08/31.Form1.PushButton19_Click at "
              u"line 116\r\r"
              "Please email screenshot of this message to support@quenby.example"_s);
}

// A callee without a trap of its own: its failure belongs to the caller's statement.
void UntrappedCallee() {
    throw Failure(u"inner failure"_s);
}

TEST(ErrorTrap, ReportsTheFailingStatementAndGoesOn) {
    RecordingErrorReporter reporter;
    ErrorTrap trap(reporter, u"Form1.PushButton9_Click"_s);
    std::vector<int> ran;
    trap.step(100, [&] { ran.push_back(100); });
    trap.step(102, [&] {
        UntrappedCallee();
        ran.push_back(-1);
    });
    trap.step(104, [&] { ran.push_back(104); });
    EXPECT_EQ(ran, (std::vector<int>{100, 104}));
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].description, u"inner failure"_s);
    EXPECT_EQ(reporter.reports[0].location, u"Form1.PushButton9_Click"_s);
    EXPECT_EQ(reporter.reports[0].line, 102);
}

TEST(ErrorTrap, FailingTestRunsTheBranchItGuards) {
    RecordingErrorReporter reporter;
    ErrorTrap trap(reporter, u"Main.Test"_s);
    bool branchRan = false;
    if (trap.test(100, []() -> bool { throw Failure(u"cannot test"_s); })) {
        branchRan = true;
    }
    EXPECT_TRUE(branchRan);
    EXPECT_FALSE(trap.test(102, [] { return false; }));
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].line, 100);
}

TEST(ErrorTrap, LoopReportsOncePerPassWithTheStatementsOwnNumber) {
    RecordingErrorReporter reporter;
    ErrorTrap trap(reporter, u"Form1.PushButton13_Click"_s);
    for (int i = 0; i < 3; ++i) {
        trap.step(120, [&] {
            if (i != 1) {
                throw Failure(u"pass "_s + QString::number(i));
            }
        });
    }
    ASSERT_EQ(reporter.reports.size(), 2u);
    EXPECT_EQ(reporter.reports[0].description, u"pass 0"_s);
    EXPECT_EQ(reporter.reports[1].description, u"pass 2"_s);
    EXPECT_EQ(reporter.reports[1].line, 120);
}

TEST(ErrorTrap, StandardExceptionsAreDescribedToo) {
    RecordingErrorReporter reporter;
    ErrorTrap trap(reporter, u"Main.X"_s);
    trap.step(100, [] { throw std::bad_alloc(); });
    trap.step(102, [] { throw std::runtime_error("disk full"); });
    ASSERT_EQ(reporter.reports.size(), 2u);
    EXPECT_EQ(reporter.reports[0].description, u"Out of memory"_s);
    EXPECT_EQ(reporter.reports[1].description, u"disk full"_s);
}

}  // namespace
}  // namespace tallowin
