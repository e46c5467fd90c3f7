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

// A reporter whose report needs more memory than there is.
class ReporterWithoutMemory final : public ErrorReporter {
public:
    void report(const QString&, const QString&, int) override {
        ++attempts;
        throw std::bad_alloc();
    }
    int attempts = 0;
};

// Before, the report of a failed allocation was made inside the trap's handler, so a report
// that could not be made either escaped the trap and ended the program.
TEST(ErrorTrap, AReportThatFindsNoMemoryStaysInsideTheTrap) {
    ReporterWithoutMemory reporter;
    ErrorTrap trap(reporter, u"Form1.PushButton13_Click"_s);
    bool ran = false;
    EXPECT_NO_THROW({
        EXPECT_FALSE(trap.step(100, [] { throw std::bad_alloc(); }));
        EXPECT_TRUE(trap.test(102, []() -> bool { throw std::bad_alloc(); }));
        trap.step(104, [&] { ran = true; });
    });
    EXPECT_EQ(reporter.attempts, 1);
    EXPECT_TRUE(trap.ranOutOfMemory());
    EXPECT_TRUE(ran);
}

struct OutOfMemoryCase {
    const char* name;
    bool heldBack;
    int reports;                // of the shortages, one each pass at most
    std::vector<int> ranAfter;  // statements that ran after the first shortage
};

class ErrorTrapOutOfMemory : public ::testing::TestWithParam<OutOfMemoryCase> {};

// A statement in a loop that keeps running out of memory is told once; a run that tells the
// shortage itself skips everything after it.
TEST_P(ErrorTrapOutOfMemory, IsToldOnceAtMost) {
    RecordingErrorReporter reporter;
    ErrorTrap trap(reporter, u"Form1.PushButton13_Click"_s);
    if (GetParam().heldBack) {
        trap.holdBackOutOfMemory();
    }
    std::vector<int> ran;
    for (int pass = 0; pass < 5; ++pass) {
        trap.step(120, [&] {
            if (pass > 0) {
                ran.push_back(120);
            }
            throw std::bad_alloc();
        });
        if (!trap.test(122, [&] {
                ran.push_back(122);
                return false;
            })) {
            trap.step(124, [&] { ran.push_back(124); });
        }
    }
    trap.step(126, [] { throw Failure(u"later failure"_s); });
    EXPECT_EQ(int(reporter.reports.size()), GetParam().reports);
    if (!reporter.reports.empty()) {
        EXPECT_EQ(reporter.reports[0].description, u"Out of memory"_s);
        EXPECT_EQ(reporter.reports[0].line, 120);
    }
    EXPECT_EQ(ran.size() > 0, !GetParam().ranAfter.empty());
    if (!GetParam().ranAfter.empty()) {
        EXPECT_EQ(std::vector<int>(ran.begin(), ran.begin() + 3), GetParam().ranAfter);
    }
    EXPECT_TRUE(trap.ranOutOfMemory());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorTrapOutOfMemory,
    ::testing::Values(
        // The handler goes on, and its later failures of other kinds are reported as ever.
        OutOfMemoryCase{"Reported", false, 2, {122, 124, 120}},
        OutOfMemoryCase{"HeldBack", true, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowin
