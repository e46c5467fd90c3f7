/*
 * Tests that a run whose results exhaust memory stops at the first failure, keeps the results
 * gathered so far and gives one message. ShortOfMemorySink throws std::bad_alloc once its room is
 * full, and the parameterised run repeats this for four commands over the same two 3000-line
 * files. MemoryBudgetRun instead sets a byte budget through an environment variable and lets the
 * window's own table reach it. The message builders and MemoryHeadroom are checked on their own.
 */
#include <gtest/gtest.h>

#include <new>

#include "core/memorybudget.h"
#include "extract/commandtable.h"
#include "extract/extractionrun.h"
#include "extract/linecommands.h"
#include "extract/linesbynumber.h"
#include "extract/resultsink.h"
#include "support/extractionfixture.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::ExtractionTest;

constexpr int kLinesPerFile = 3000;

// Gives count lines of the form "line N", with N counting from 1 and each line ended by a newline
// alone.
QByteArray NumberedLines(int count) {
    QByteArray bytes;
    for (int i = 1; i <= count; ++i) {
        bytes += "line " + QByteArray::number(i) + "\n";
    }
    return bytes;
}

// Keeps `room` results, then every result after runs out of memory, as the table would once
// the system has none left.
class ShortOfMemorySink final : public ResultSink {
public:
    explicit ShortOfMemorySink(qsizetype room) : m_room(room) {}
    void clear() override { results.clear(); }
    // The room test comes before the append, so the sink holds exactly m_room texts and each later
    // call throws without storing anything; failedResults counts those throws.
    void result(QStringView text, const QString&) override {
        if (results.size() >= m_room) {
            ++failedResults;
            throw std::bad_alloc();
        }
        results.append(text.toString());
    }
    // Problems and refusals share one list, so the run test can check that neither happened.
    void problem(const QString& description, const QString&, int line) override {
        problems.append(QString::number(line) + u' ' + description);
    }
    void refusal(const QString& message) override { problems.append(message); }
    qsizetype resultsKept() const override { return results.size(); }
    void tellMemoryFilled(const QString& message) override { told.append(message); }

    QStringList results;
    QStringList problems;
    QStringList told;
    int failedResults = 0;

private:
    qsizetype m_room;
};

// name becomes the test-name suffix, describe builds the run's description, and location is the
// caller name passed to Extract.
struct CommandCase {
    const char* name;
    RunDescription (*describe)();
    QString location;
};

// Only the command and the search text are filled in; the other fields keep their defaults.
RunDescription Described(Command command, const QString& text = {}) {
    RunDescription described;
    described.command = command;
    described.text = text;
    return described;
}

class OutOfMemoryRun : public ExtractionTest, public ::testing::WithParamInterface<CommandCase> {
protected:
    OutOfMemoryRun() {
        addFile(u"a.csv"_s, NumberedLines(kLinesPerFile));
        addFile(u"b.csv"_s, NumberedLines(kLinesPerFile));
        // Collects every summary the long-operation tracker sends when an operation stops, so the
        // test can check that exactly one is sent.
        QObject::connect(&fake.operations, &LongOperations::operationStopped,
                         [this](const QString& summary) { summaries.append(summary); });
    }

    QStringList summaries;
};

// Before, each line after the first failure was one more "Out of memory" report, and the run
// went on to its last file.
TEST_P(OutOfMemoryRun, StopsOnceWithOneMessageAndKeepsTheResultsSoFar) {
    constexpr qsizetype kRoom = 700;
    ShortOfMemorySink sink(kRoom);
    // Small blocks: the failure comes with many lines of its block still to go.
    described = GetParam().describe();
    ExtractionContext ctx = context(&sink, 4096);
    Extract(ctx, GetParam().location);

    ASSERT_EQ(sink.results.size(), kRoom);
    EXPECT_EQ(sink.results.first(), u"line 1"_s);
    EXPECT_EQ(sink.results.last(), u"line "_s + QString::number(kRoom));
    EXPECT_EQ(sink.failedResults, 1);
    EXPECT_TRUE(sink.problems.isEmpty()) << sink.problems.join(u'\n').toStdString();
    const QString message =
        u"Out of memory: the run stopped. 700 results were kept. "_s + kWindowMemoryAdvice;
    EXPECT_EQ(sink.told, QStringList{message});
    EXPECT_EQ(summaries, QStringList{message});
    EXPECT_TRUE(fake.errors.reports.empty());
    EXPECT_FALSE(busy);
    EXPECT_FALSE(fake.operations.anyRunning());
}

// Each command is set up so that every line qualifies: "LINE" is in every line regardless of case,
// no line holds "zzz", and the number list names each of the 3000 lines. So the expected results
// are the same whichever command runs.
INSTANTIATE_TEST_SUITE_P(
    Commands, OutOfMemoryRun,
    ::testing::Values(CommandCase{"ExtractAllLines", [] { return Described(Command::All); },
                                  u"Form1.PushButton13_Click"_s},
                      CommandCase{"Containing",
                                  [] { return Described(Command::Containing, u"LINE"_s); },
                                  u"Form1.PushButton2_Click"_s},
                      CommandCase{"NotContaining",
                                  [] { return Described(Command::NotContaining, u"zzz"_s); },
                                  u"Form1.PushButton8_Click"_s},
                      CommandCase{"ByNumber",
                                  [] {
                                      QStringList numbers;
                                      for (int i = 1; i <= kLinesPerFile; ++i) {
                                          numbers.append(QString::number(i));
                                      }
                                      RunDescription described = Described(Command::Numbers);
                                      described.numbers = numbers.join(u',');
                                      return described;
                                  },
                                  u"Form1.PushButton7_Click"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// The window's table under a budget set in the environment.
class MemoryBudgetRun : public ExtractionTest {
protected:
    // The budget variable is removed after each test so that it cannot carry over to later tests
    // in the process.
    ~MemoryBudgetRun() override { qunsetenv(kMemoryBudgetVariable); }

    void run() {
        ExtractionContext ctx = context();
        ExtractAllLines(ctx, u"Form1.PushButton13_Click"_s);
    }
};

TEST_F(MemoryBudgetRun, ResultsThatFillTheBudgetStopTheRunWithOneMessage) {
    // 100-byte lines, 12 MB in all: a 4 MiB budget holds a few of its 2 MiB text chunks.
    constexpr int kLines = 120000;
    // Each line is the number zero-padded to eight digits followed by 91 "x": 99 bytes, or 100
    // with its newline. So 120000 lines make 12,000,000 bytes.
    auto lineText = [](int number) {
        return QByteArray::number(number).rightJustified(8, '0') + QByteArray(91, 'x');
    };
    QByteArray bytes;
    for (int i = 1; i <= kLines; ++i) {
        bytes += lineText(i) + '\n';
    }
    addFile(u"big.csv"_s, bytes);
    addFile(u"next.csv"_s, "never read\n");
    QStringList summaries;
    QObject::connect(&fake.operations, &LongOperations::operationStopped,
                     [&](const QString& summary) { summaries.append(summary); });
    // 4 << 20 is 4,194,304 bytes.
    qputenv(kMemoryBudgetVariable, QByteArray::number(4 << 20));
    run();

    const qsizetype kept = host.results.size();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, kLines);
    // The store may pass the budget by at most one more 2 MiB chunk: 4,194,304 + 2,097,152 =
    // 6,291,456 bytes.
    EXPECT_LE(host.results.store().bytesHeld(), (4 << 20) + (2 << 20));
    // The results so far, in order.
    EXPECT_EQ(host.results.text(0), QString::fromLatin1(lineText(1)));
    // Since the kept results are the opening lines in order, result index kept - 1 is line number
    // kept.
    EXPECT_EQ(host.results.text(kept - 1), QString::fromLatin1(lineText(int(kept))));
    const QString message = MemoryFilledMessage(kept, kWindowMemoryAdvice);
    EXPECT_TRUE(message.startsWith(u"The results filled the memory this program may use: "_s));
    // The message goes out once as a dialog and once as the stopped-operation summary, and no
    // error is reported.
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].text, message);
    EXPECT_EQ(summaries, QStringList{message});
    EXPECT_TRUE(fake.errors.reports.empty());
    EXPECT_FALSE(busy);
}

// 3000 short lines stay far below the 4 MiB budget, so every line is kept and no dialog appears.
TEST_F(MemoryBudgetRun, ResultsWithinTheBudgetAreAllKeptWithoutAMessage) {
    addFile(u"small.csv"_s, NumberedLines(kLinesPerFile));
    qputenv(kMemoryBudgetVariable, QByteArray::number(4 << 20));
    run();
    EXPECT_EQ(host.results.size(), kLinesPerFile);
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

// The count is written with thousands separators, and a count of one takes the singular "result
// was".
TEST(MemoryFilledMessage, SaysHowManyAndWhatToDo) {
    EXPECT_EQ(MemoryFilledMessage(1234567, kWindowMemoryAdvice),
              u"The results filled the memory this program may use: 1,234,567 results were "
              u"kept. Narrow the command, or use tallowin-cli, which streams its results."_s);
    EXPECT_EQ(OutOfMemoryMessage(1, u"Narrow it."_s),
              u"Out of memory: the run stopped. 1 result was kept. Narrow it."_s);
}

// MemoryHeadroom must be positive and no more than the total memory read from /proc/meminfo, so
// this test needs a system that has that file.
TEST(MemoryHeadroom, IsTheSystemsAvailableMemoryAtMost) {
    // The machine running the tests reports what it has available.
    const qsizetype headroom = MemoryHeadroom();
    ASSERT_GT(headroom, 0);
    QFile meminfo(u"/proc/meminfo"_s);
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    qsizetype total = 0;
    for (const QByteArray& row : meminfo.readAll().split('\n')) {
        if (row.startsWith("MemTotal:")) {
            // row.mid(9) skips "MemTotal:", and the first word after it is a count in kB. A row
            // "MemTotal:  16000000 kB" gives 16000000 * 1024 bytes.
            total = row.mid(9).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    EXPECT_LE(headroom, total);
}

}  // namespace
}  // namespace tallowin
