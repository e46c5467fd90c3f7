#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "cli/cliprocess.h"

using namespace Qt::StringLiterals;

namespace tallowin::testing {
namespace {

const char kFilled[] = "tallowin-cli: all: The results filled the memory this program may use: ";

// Distinct numbered lines, 60 bytes each.
QByteArray DistinctLines(int count) {
    QByteArray bytes;
    for (int i = 1; i <= count; ++i) {
        bytes += QByteArray::number(i).rightJustified(10, '0') + QByteArray(49, 'y') + '\n';
    }
    return bytes;
}

struct BudgetCase {
    const char* name;
    QStringList options;  // before the command
    int status;
    bool limited;    // stops with the message
    bool printsAll;  // standard output holds every line
    const char* advice = "";
};

class CliMemoryBudget : public ::testing::TestWithParam<BudgetCase> {};

// 200,000 lines, 12 MB: a 9 MiB budget holds the first chunk of kept texts and no more.
TEST_P(CliMemoryBudget, KeptResultsStopTheRunWithOneMessagePrintedOnesDoNot) {
    TempFolder folder;
    constexpr int kLines = 200000;
    const QByteArray input = DistinctLines(kLines);
    const QString file = folder.write(u"big.csv"_s, input);
    const QString saved = folder.filePath(u"saved.txt"_s);
    CliLaunch launch;
    launch.environment.insert(u"TALLOWIN_MEMORY_BUDGET"_s, QString::number(9 << 20));
    QStringList arguments = GetParam().options;
    arguments.replaceInStrings(u"SAVED"_s, saved);
    arguments << u"all"_s << file;
    const CliOutcome outcome = RunTallowinCli(arguments, launch);

    EXPECT_EQ(outcome.status, GetParam().status) << outcome.err.toStdString();
    if (GetParam().printsAll) {
        EXPECT_EQ(outcome.out, input);
    }
    if (!GetParam().limited) {
        EXPECT_EQ(outcome.err, QByteArray());
        return;
    }
    // One line: how many were kept, and what to do.
    ASSERT_TRUE(outcome.err.startsWith(kFilled)) << outcome.err.toStdString();
    EXPECT_EQ(outcome.err.count('\n'), 1);
    EXPECT_TRUE(outcome.err.endsWith(QByteArray(GetParam().advice) + '\n'))
        << outcome.err.toStdString();
    QByteArray count = outcome.err.mid(qsizetype(sizeof kFilled) - 1).split(' ').value(0);
    const qsizetype kept = count.replace(",", "").toLongLong();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, kLines);
    // What was printed before the stop is the input's beginning; nothing is saved.
    EXPECT_TRUE(input.startsWith(outcome.out));
    EXPECT_FALSE(QFile::exists(saved));
}

INSTANTIATE_TEST_SUITE_P(
    Options, CliMemoryBudget,
    ::testing::Values(
        BudgetCase{"Dedupe",
                   {u"--dedupe"_s},
                   1,
                   true,
                   false,
                   "Narrow the command, or leave out --dedupe: without it the results stream."},
        BudgetCase{"SaveText",
                   {u"--save-text"_s, u"SAVED"_s},
                   1,
                   true,
                   false,
                   "Nothing was saved. Narrow the command, or let the results be printed "
                   "instead: printed results stream."},
        // Printed results are not kept, so nothing limits them.
        BudgetCase{"Printed", {}, 0, false, true}),
    CaseName());

// A million short distinct lines (7 MB), then a tenth of them again, with --dedupe: the set of
// printed texts holds their bytes, a length byte and at most 20 bytes of table a line (24 MiB
// here), so a 28 MiB budget prints every distinct line. With 16-byte slots and 4-byte lengths
// the set held 48 MiB and stopped the run.
TEST(CliDedupeMemory, ShortDistinctLinesFitTheirBytesAndAFewMoreALine) {
    TempFolder folder;
    QByteArray distinct;
    for (int i = 0; i < 1000000; ++i) {
        distinct += QByteArray::number(i) + '\n';
    }
    const QString file = folder.write(u"short.csv"_s, distinct + distinct.left(588890));
    CliLaunch launch;
    launch.environment.insert(u"TALLOWIN_MEMORY_BUDGET"_s, QString::number(28 << 20));
    const CliOutcome outcome = RunTallowinCli({u"all"_s, u"--dedupe"_s, file}, launch);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, QByteArray());
    EXPECT_EQ(outcome.out.size(), distinct.size());
    EXPECT_TRUE(outcome.out == distinct);
}

// Under an address-space limit (ulimit -v) below a line's length, reading it fails to
// allocate: one message and status 1, where the program used to abort (status 134) or write
// one "Out of memory" line for each line after.
TEST(CliOutOfMemory, ALineLongerThanTheMemoryIsToldOnce) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves terabytes of address space for its shadow at start, which an
    // address-space limit forbids: the program could not start at all.
    GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#endif
    TempFolder folder;
    const QString big = folder.filePath(u"huge.csv"_s);
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sparse: 768 MiB of NUL bytes without a line break, taking no disk space.
        ASSERT_TRUE(file.resize(qint64(768) << 20));
    }
    const QString small = folder.write(u"small.csv"_s, "a\nb\n");
    for (const QString& options : {QString(), u"--save-text "_s + folder.filePath(u"s.txt"_s)}) {
        SCOPED_TRACE(options.toStdString());
        QProcess process;
        process.setProgram(u"/bin/sh"_s);
        process.setArguments({u"-c"_s, u"ulimit -v 524288 && exec \"$0\" \"$@\""_s,
                              QStringLiteral(TALLOWIN_CLI_PATH)});
        QStringList arguments = process.arguments();
        if (!options.isEmpty()) {
            arguments += options.split(u' ');
        }
        arguments << u"all"_s << small << big << small;
        process.setArguments(arguments);
        process.start();
        const CliOutcome outcome = FinishTallowinCli(process);
        EXPECT_EQ(outcome.status, 1) << outcome.err.toStdString();
        EXPECT_EQ(outcome.err.count('\n'), 1) << outcome.err.toStdString();
        EXPECT_TRUE(
            outcome.err.startsWith("tallowin-cli: all: Out of memory: the run stopped. 2 ") ||
            outcome.err.startsWith(kFilled))
            << outcome.err.toStdString();
        if (options.isEmpty()) {
            // The first file's lines were printed before the stop; the last file is not read.
            EXPECT_EQ(outcome.out, "a\nb\n");
        }
    }
}

// Under any address-space limit the program can start in, whatever runs short first (the
// output's buffer, the reading thread's stack, the table, the saved file's buffers) ends the run
// with one message about memory and status 1, or the run succeeds: it never aborts.
TEST(CliOutOfMemory, NoLimitEndsTheRunInAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#endif
    TempFolder folder;
    QByteArray lines;
    for (int i = 0; i < 100000; ++i) {
        lines += "line " + QByteArray::number(i) + ",some text to fill the line\n";
    }
    folder.write(u"m.csv"_s, lines);
    int tried = 0;
    for (qint64 megabytes = 40; megabytes <= 400; megabytes += 20) {
        CliLaunch launch{folder.path()};
        launch.addressSpaceLimit = megabytes << 20;
        if (RunTallowinCli({u"--version"_s}, launch).status != 0) {
            continue;  // the program's own libraries do not fit
        }
        ++tried;
        for (const QStringList& arguments :
             {QStringList{u"all"_s, u"m.csv"_s},
              QStringList{u"all"_s, u"m.csv"_s, u"--save-text"_s, u"s.txt"_s},
              QStringList{u"all"_s, u"--dedupe"_s, u"m.csv"_s, u"--save-xlsx"_s, u"s.xlsx"_s}}) {
            const CliOutcome outcome = RunTallowinCli(arguments, launch);
            const QString trace = QString::number(megabytes) + u" MB: "_s + arguments.join(u' ');
            ASSERT_TRUE(outcome.status == 0 || outcome.status == 1)
                << trace.toStdString() << ": status " << outcome.status << "\n"
                << outcome.err.toStdString();
            // Either an allocation failed, or the budget taken from the limit saw it coming.
            if (outcome.status == 1) {
                EXPECT_EQ(outcome.err.count("Out of memory") +
                              outcome.err.count("The results filled the memory"),
                          1)
                    << trace.toStdString() << "\n"
                    << outcome.err.toStdString();
            }
        }
    }
    EXPECT_GT(tried, 0) << "no limit let the program start";
}

// One line of 768 MiB (NUL bytes, sparse on disk) that ends in "needle", between two small
// files. A command that does not keep the line searches it piece by piece, so it runs under an
// address-space limit below the line's length; a line that is a result counts against the
// memory results may take, and one larger than that stops the run as results that fill it do.
struct LongLineCase {
    const char* name;
    QStringList command;  // before the files
    QByteArray out;
    int status;
    const char* err = "";  // the start of standard error
    bool budgetInsteadOfLimit = false;
};

class CliLongLine : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(CliLongLine, IsSearchedInPiecesAndKeptOnlyAsAResult) {
    const LongLineCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    if (!c.budgetInsteadOfLimit) {
        GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
    }
#endif
    TempFolder folder;
    folder.write(u"small.csv"_s, "a\nb\n");
    {
        QFile file(folder.filePath(u"huge.csv"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(768) << 20));
        ASSERT_TRUE(file.seek(qint64(768) << 20));
        ASSERT_EQ(file.write("needle\n"), 7);
    }
    CliLaunch launch{folder.path()};
    if (c.budgetInsteadOfLimit) {
        launch.environment.insert(u"TALLOWIN_MEMORY_BUDGET"_s, u"50000000"_s);
    } else {
        launch.addressSpaceLimit = qint64(512) << 20;
    }
    const CliOutcome outcome = RunTallowinCli(
        c.command + QStringList{u"small.csv"_s, u"huge.csv"_s, u"small.csv"_s}, launch);
    EXPECT_EQ(outcome.status, c.status) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_TRUE(outcome.err.startsWith(c.err)) << outcome.err.toStdString();
    if (c.status == 0) {
        EXPECT_EQ(outcome.err, QByteArray());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliLongLine,
    ::testing::Values(
        LongLineCase{"ContainingWithoutAResult", {u"containing"_s, u"zzz"_s}, "", 0},
        LongLineCase{
            "NotContainingWithoutAResult", {u"not-containing"_s, u"NEEDLE"_s}, "a\nb\na\nb\n", 0},
        LongLineCase{"NumbersForAnotherLine", {u"numbers"_s, u"2"_s}, "b\nb\n", 0},
        LongLineCase{"MarkersNotInIt", {u"between"_s, u"<"_s, u">"_s}, "", 0},
        LongLineCase{"ContainingThatKeepsIt",
                     {u"containing"_s, u"needle"_s},
                     "",
                     1,
                     "tallowin-cli: containing: The results filled the memory this program may "
                     "use: 0 results were kept."},
        LongLineCase{"ContainingThatKeepsItUnderABudget",
                     {u"containing"_s, u"needle"_s},
                     "",
                     1,
                     "tallowin-cli: containing: The results filled the memory this program may "
                     "use: 0 results were kept.",
                     true}),
    CaseName());

}  // namespace
}  // namespace tallowin::testing
