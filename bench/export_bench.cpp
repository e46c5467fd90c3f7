// Both exports of a results table of 1,000,000 rows in the two-column layout. Run each
// benchmark alone under /usr/bin/time -v to see its peak memory next to BM_BuildTable's:
//   /usr/bin/time -v build/bench/export_bench --benchmark_filter=BM_SaveAlignedText
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/rowlist.h"
#include "platform/timeslicedyield.h"
#include "results/spreadsheetexport.h"
#include "results/textexport.h"

using namespace Qt::StringLiterals;

namespace tallowin::bench {
namespace {

constexpr qsizetype kRows = 1000000;

class CountingReporter final : public ErrorReporter {
public:
    void report(const QString&, const QString&, int) override { ++failures; }
    int failures = 0;
};

// A progress bar that only keeps what it was last told, as the window's does.
class LastProgress final : public ProgressDisplay {
public:
    void setProgressValue(double percent) override { value = percent; }
    void setProgressText(const QString& text) override { caption = text; }
    double value = 0;
    QString caption;
};

// Results as a typical run gives them: the source file's path, then a CSV line of varying
// length; every 50th row unchecked.
void FillResults(RowList& list) {
    list.appendColumn(u"Source Filename"_s, 3000);
    list.appendColumn(u"Extraction Results"_s, 4400);
    const QString padding = u"lorem ipsum dolor sit amet "_s;
    for (qsizetype i = 0; i < kRows; ++i) {
        const QString path = u"/data/exports/2024/file-"_s + QString::number(i % 400) + u".csv"_s;
        const QString text = QString::number(100000 + i) + u",Green apple,"_s +
                             QString::number(i % 97) + u",="_s + padding.left(int(i % 27));
        list.appendRow(path, text);
        if (i % 50 == 49) {
            list.setChecked(i, false);
        }
    }
}

void BM_BuildTable(benchmark::State& state) {
    for (auto _ : state) {
        RowList list;
        FillResults(list);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_BuildTable)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SaveAlignedText(benchmark::State& state) {
    RowList list;
    FillResults(list);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"results.txt"_s);
    CountingReporter errors;
    TimeSlicedYield events;
    LastProgress progress;
    for (auto _ : state) {
        SaveAlignedText(list, path, &progress, errors, events);
    }
    state.counters["failures"] = errors.failures;
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SaveAlignedText)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WriteWorkbook(benchmark::State& state) {
    RowList list;
    FillResults(list);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"results.xlsx"_s);
    TimeSlicedYield events;
    for (auto _ : state) {
        WriteResultsWorkbook(list, path, events);
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WriteWorkbook)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tallowin::bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
