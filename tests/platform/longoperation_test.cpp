/*
 * Tests LongOperations, the LongOperation guard each operation holds while it runs, and
 * ProblemReports, which shows problems through dialogs in a different way while a run is on.
 * Nested guards form one run: runningChanged fires when the run begins and again when it ends. A
 * stop request reaches only the guards alive when it is made, while haltForGood reaches later ones
 * too. The ProblemReports tests check plain error boxes outside a run, the checkbox that holds
 * back the rest of a run's problems, and the one summary box shown when that run ends.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <optional>

#include "platform/longoperation.h"
#include "platform/problemreports.h"
#include "support/fakes.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::FakeDialogs;
using testing::ShownDialog;

TEST(LongOperations, StopEndsTheOperationsRunningThenButNoneThatStartsAfter) {
    LongOperations operations;
    QSignalSpy running(&operations, &LongOperations::runningChanged);
    // Held in std::optional so the guards can be ended in a chosen order with reset.
    std::optional<LongOperation> outer(operations);
    std::optional<LongOperation> inner(operations);
    EXPECT_EQ(running.count(), 1);  // only the first one to begin is announced
    EXPECT_FALSE(outer->stopRequested());

    operations.requestStop();
    EXPECT_TRUE(outer->stopRequested());
    EXPECT_TRUE(inner->stopRequested());
    // Once a stop is requested, checkStop throws OperationStopped.
    EXPECT_THROW(inner->checkStop(), OperationStopped);

    // Begun after the request, so the stop does not reach it.
    LongOperation later(operations);
    EXPECT_FALSE(later.stopRequested());
    inner.reset();
    outer.reset();
    // Still one: later keeps the run going, so no end is announced.
    EXPECT_EQ(running.count(), 1);  // `later` still runs
}

TEST(LongOperations, AStopAtRestIsForgotten) {
    LongOperations operations;
    // Made while nothing runs, the request reaches no operation that begins afterwards.
    operations.requestStop();
    LongOperation operation(operations);
    EXPECT_FALSE(operation.stopRequested());
}

TEST(LongOperations, AHaltEndsEveryOperationAlsoThoseThatStartAfter) {
    LongOperations operations;
    LongOperation before(operations);
    operations.haltForGood();
    LongOperation after(operations);
    EXPECT_TRUE(before.stopRequested());
    EXPECT_TRUE(after.stopRequested());
}

TEST(LongOperations, AStoppedOperationHandsOnItsSummaryWhenItEnds) {
    LongOperations operations;
    QSignalSpy stopped(&operations, &LongOperations::operationStopped);
    QSignalSpy running(&operations, &LongOperations::runningChanged);
    QSignalSpy ended(&operations, &LongOperations::runEnded);
    {
        LongOperation operation(operations);
        operations.requestStop();
        // The summary is held until the guard ends; operationStopped is not emitted here.
        operation.endStopped(u"Stopped: 3 results from 1 of 2 files."_s);
        EXPECT_EQ(stopped.count(), 0);
    }
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).toString(), u"Stopped: 3 results from 1 of 2 files."_s);
    // The summary comes before the end of the run, so the window can show it at rest.
    ASSERT_EQ(running.count(), 2);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(running.at(1).at(0).toBool());
    EXPECT_FALSE(operations.anyRunning());
}

TEST(StoppedRunSummary, CountsResultsAndFiles) {
    // Counts take thousands separators, and a count of 1 takes the singular "result" and "file".
    EXPECT_EQ(StoppedRunSummary(38229, 3, 1017),
              u"Stopped: 38,229 results from 3 of 1,017 files."_s);
    EXPECT_EQ(StoppedRunSummary(1, 1, 1), u"Stopped: 1 result from 1 of 1 file."_s);
    EXPECT_EQ(StoppedRunSummary(0, 0, 2), u"Stopped: 0 results from 0 of 2 files."_s);
}

class ProblemReportsTest : public ::testing::Test {
protected:
    void reportMissing(const QString& name) {
        // Every report shares the same place and number, so the texts differ only in the file
        // name.
        reports.report(u"File not found: /data/"_s + name, u"Form1.PushButton2_Click"_s, 120);
    }
    static QString errorText(const QString& name) {
        return ErrorReportText(u"File not found: /data/"_s + name, u"Form1.PushButton2_Click"_s,
                               120);
    }

    FakeDialogs dialogs;
    LongOperations operations;
    // Built over the operations, so it can tell whether a run is on when a problem comes.
    ProblemReports reports{dialogs, operations};
};

TEST_F(ProblemReportsTest, OutsideARunEachProblemIsAPlainErrorBox) {
    reportMissing(u"a.csv"_s);
    reportMissing(u"b.csv"_s);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    for (const ShownDialog& shown : dialogs.shown) {
        EXPECT_EQ(shown.caption, kErrorReportCaption);
        EXPECT_EQ(shown.icon, MessageIcon::Warning);
        // Outside a run the box offers no checkbox.
        EXPECT_TRUE(shown.checkBox.isEmpty());
    }
    EXPECT_EQ(dialogs.shown[0].text, errorText(u"a.csv"_s));
}

TEST_F(ProblemReportsTest, UntickedEveryProblemOfTheRunIsShownWithTheCheckBox) {
    {
        LongOperation run(operations);
        reportMissing(u"a.csv"_s);
        reportMissing(u"b.csv"_s);
    }
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text, errorText(u"b.csv"_s));
    // Left unticked, the box leaves later problems to be shown, each one with the same checkbox.
    EXPECT_EQ(dialogs.shown[1].checkBox, u"Don't show further problems during this run"_s);
}

TEST_F(ProblemReportsTest, TickedTheRestOfTheRunIsListedInOneBoxAtItsEnd) {
    // The first box shown is answered with its checkbox ticked.
    dialogs.checkBoxAnswers.enqueue(true);
    {
        LongOperation run(operations);
        reportMissing(u"a.csv"_s);
        {
            // A nested guard belongs to the same run, so b.csv is held back as well.
            LongOperation export_(operations);  // nested: still the same run
            reportMissing(u"b.csv"_s);
        }
        // The line break inside this message becomes a space in the summary's details, as the
        // check below shows.
        reports.report(u"Piece 2 of the line number list\r\nis empty."_s,
                       u"Form1.PushButton7_Click"_s, 106);
        reportMissing(u"c.csv"_s);
        // During the run only the first box has been shown; the rest wait for its end.
        EXPECT_EQ(dialogs.shown.size(), 1u);
    }
    ASSERT_EQ(dialogs.shown.size(), 2u);
    const ShownDialog& summary = dialogs.shown[1];
    // Three were held back: b.csv, the empty piece and c.csv.
    EXPECT_EQ(summary.text, u"3 problems were not shown."_s);
    EXPECT_EQ(summary.caption, kErrorReportCaption);
    EXPECT_EQ(summary.details,
              u"File not found: /data/b.csv\n"
              u"Piece 2 of the line number list is empty.\n"
              u"File not found: /data/c.csv"_s);

    // The next run starts showing again.
    {
        LongOperation run(operations);
        reportMissing(u"d.csv"_s);
    }
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].text, errorText(u"d.csv"_s));
    // The held-back list was emptied with the last run.
    EXPECT_TRUE(dialogs.shown[2].details.isEmpty());
}

TEST_F(ProblemReportsTest, TickedOnTheLastProblemNoSummaryFollows) {
    dialogs.checkBoxAnswers.enqueue(true);
    {
        LongOperation run(operations);
        reportMissing(u"a.csv"_s);
    }
    // Ticked, but nothing came after it, so no summary box follows.
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(ProblemReportsTest, OneHeldBackProblemIsCountedInTheSingular) {
    dialogs.checkBoxAnswers.enqueue(true);
    {
        LongOperation run(operations);
        reportMissing(u"a.csv"_s);
        reportMissing(u"b.csv"_s);
    }
    ASSERT_EQ(dialogs.shown.size(), 2u);
    // One held-back problem gives the singular "problem was".
    EXPECT_EQ(dialogs.shown[1].text, u"1 problem was not shown."_s);
}

}  // namespace
}  // namespace tallowin
