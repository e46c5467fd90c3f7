// Reading and "Extract All Lines" over a generated corpus, in MB/s of input.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "benchcorpus.h"
#include "core/blockreader.h"
#include "core/memorytuning.h"
#include "extract/commandtable.h"
#include "extract/extractionrun.h"
#include "extract/linecommands.h"
#include "extract/memoryroles.h"
#include "platform/timeslicedyield.h"

using namespace Qt::StringLiterals;

namespace tallowin::bench {
namespace {

// Every dialog returns at once without showing anything: message always answers Ok, and each
// input, file or folder dialog returns an empty value, so a run is never held up waiting for a
// choice.
class SilentDialogs final : public Dialogs {
public:
    MessageAnswer message(const QString&, const QString&, MessageIcon, MessageButtons) override {
        return MessageAnswer::Ok;
    }
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QStringList&) override { return {}; }
    QString saveFile(const QString&, const QStringList&) override { return {}; }
    QString browseFolder(const QString&, const QString&) override { return {}; }
};

// One object stands in for five services: settings reads return the given fallback and writes are
// dropped, clipboard and shell calls report success, percent always gives 1, and each error report
// only raises failures.
class NullServices final : public SettingsStore,
                           public ErrorReporter,
                           public Clipboard,
                           public Shell,
                           public RandomSource {
public:
    QString read(const QString&, const QString& fallback) const override { return fallback; }
    void write(const QString&, const QString&) override {}
    void report(const QString&, const QString&, int) override { ++failures; }
    bool clear() override { return true; }
    bool setText(const QString&) override { return true; }
    bool open(const QUrl&) override { return true; }
    int percent() override { return 1; }
    int failures = 0;
};

// Twenty files of about 2 MB each, written into a temporary folder that is removed with the
// object; bytes() sums the sizes on disk, since rows() overshoots each file's target by up to one
// row.
struct Corpus {
    Corpus() { paths = WriteCorpus(dir.path(), 20, 2 * 1024 * 1024); }
    qint64 bytes() const {
        qint64 total = 0;
        for (const QString& p : paths) {
            total += QFileInfo(p).size();
        }
        return total;
    }
    QTemporaryDir dir;
    QStringList paths;
};

// A function-local static, so the corpus is written once, on first use and before any timed loop,
// and every benchmark here reads the same files.
Corpus& SharedCorpus() {
    static Corpus corpus;
    return corpus;
}

// Reading alone: every line of every file, decoded, block by block.
void BM_ReadFileLines(benchmark::State& state) {
    Corpus& corpus = SharedCorpus();
    qsizetype lines = 0;
    for (auto _ : state) {
        for (const QString& path : corpus.paths) {
            // lines is never reset, so it sums over all iterations; it only feeds DoNotOptimize.
            ForEachLineOfFile(path, [&](QStringView) { ++lines; });
        }
    }
    benchmark::DoNotOptimize(lines);
    state.SetBytesProcessed(state.iterations() * corpus.bytes());
}
BENCHMARK(BM_ReadFileLines)->Unit(benchmark::kMillisecond);

// The services object fills five of the platform's slots. Each iteration starts from a fresh
// MemoryRoles holding only the corpus paths, so results never pile up across iterations, and the
// results counter shows the last run's table size.
void RunCommand(benchmark::State& state, const RunDescription& described) {
    Corpus& corpus = SharedCorpus();
    SilentDialogs dialogs;
    NullServices services;
    TimeSlicedYield events;
    LongOperations operations;
    Platform platform{dialogs,  services, services,   events, services,
                      services, services, operations, {}};
    qsizetype results = 0;
    for (auto _ : state) {
        MemoryRoles host;
        for (const QString& path : corpus.paths) {
            host.inputFileList().appendRow(path);
        }
        // A new LiveRun for each iteration, built from the same description.
        const LiveRun run(described);
        ExtractionContext context{host, platform, run};
        Extract(context, u"Bench"_s);
        results = host.resultTable().size();
    }
    state.counters["results"] = double(results);
    state.SetBytesProcessed(state.iterations() * corpus.bytes());
}

// Text defaults to empty and duplicate removal to off.
RunDescription Described(Command command, const QString& text = {}, bool dedupe = false) {
    RunDescription described;
    described.command = command;
    described.text = text;
    described.removeDuplicates = dedupe;
    return described;
}

void BM_ExtractAllLines(benchmark::State& state) {
    RunCommand(state, Described(Command::All));
}
BENCHMARK(BM_ExtractAllLines)->Unit(benchmark::kMillisecond);

// The corpus writer repeats about one row in five, so the duplicate removal has real repeats to
// drop.
void BM_ExtractAllLinesDedupe(benchmark::State& state) {
    RunCommand(state, Described(Command::All, {}, true));
}
BENCHMARK(BM_ExtractAllLinesDedupe)->Unit(benchmark::kMillisecond);

void BM_ExtractLinesContaining(benchmark::State& state) {
    // "PINEapple" matches none of the writer's spellings (pineapple, PineApple, PINEAPPLE,
    // pineAPPLE) exactly, so only a case-insensitive comparison finds those rows.
    RunCommand(state, Described(Command::Containing, u"PINEapple"_s));
}
BENCHMARK(BM_ExtractLinesContaining)->Unit(benchmark::kMillisecond);

void BM_ExtractLinesNotContaining(benchmark::State& state) {
    RunCommand(state, Described(Command::NotContaining, u"PINEapple"_s));
}
BENCHMARK(BM_ExtractLinesNotContaining)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallowin::bench

int main(int argc, char** argv) {
    // Called first, before the application object and before any corpus or benchmark allocates.
    tallowin::KeepLargeBuffersForReuse();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
