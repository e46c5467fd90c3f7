// Appending results to the results table: time per row and the memory the rows take.
// Peak memory of one case alone:
//   /usr/bin/time -v build/bench/results_bench --benchmark_filter='BM_AppendUtf16/5000000/0/0'
// The counters give the growth of resident memory over the appends next to the budget of
// 1.3 x the results' UTF-8 bytes + 32 bytes a row.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include "core/rowfilters.h"
#include "core/rowlist.h"
#include "platform/timeslicedyield.h"
#include "results/clipboardcopy.h"

using namespace Qt::StringLiterals;

namespace tallowin::bench {
namespace {

constexpr qsizetype kTextBytes = 100;

double ResidentMegabytes() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

// A CSV line of exactly kTextBytes ASCII bytes, distinct for every i.
QByteArray ResultLine(qsizetype i) {
    QByteArray line = QByteArray::number(100000 + i) + ",Green apple," +
                      QByteArray::number(i % 97) +
                      ",lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod";
    line.resize(kTextBytes, '.');
    return line;
}

QString PathOfRow(qsizetype i) {
    return u"/data/exports/2024/file-"_s + QString::number(i / 10000) + u".csv"_s;
}

void Report(benchmark::State& state, const RowList& list, double before, qsizetype rows) {
    const double bytes = double(rows) * kTextBytes;
    state.counters["rows"] = double(list.size());
    state.counters["growth_MB"] = ResidentMegabytes() - before;
    state.counters["budget_MB"] = (1.3 * bytes + 32.0 * double(rows)) / 1048576.0;
}

// Arguments: rows; 1 to give each row its source path (two columns); 1 to remove
// duplicates (every text is distinct, so each append is a lookup and an insert).
void BM_AppendUtf16(benchmark::State& state) {
    const qsizetype rows = state.range(0);
    const bool withPath = state.range(1) != 0;
    const bool unique = state.range(2) != 0;
    for (auto _ : state) {
        const double before = ResidentMegabytes();
        RowList list;
        QString path;
        for (qsizetype i = 0; i < rows; ++i) {
            if (i % 10000 == 0) {
                path = PathOfRow(i);
            }
            const QString text = QString::fromLatin1(ResultLine(i));
            list.appendResult(text, withPath ? &path : nullptr, unique);
        }
        Report(state, list, before, rows);
    }
}
BENCHMARK(BM_AppendUtf16)
    ->Args({5000000, 0, 0})
    ->Args({5000000, 1, 0})
    ->Args({5000000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same with the texts given as UTF-8 bytes, as the streaming reader has them.
void BM_AppendUtf8(benchmark::State& state) {
    const qsizetype rows = state.range(0);
    const bool withPath = state.range(1) != 0;
    const bool unique = state.range(2) != 0;
    for (auto _ : state) {
        const double before = ResidentMegabytes();
        RowList list;
        QString path;
        for (qsizetype i = 0; i < rows; ++i) {
            if (i % 10000 == 0) {
                path = PathOfRow(i);
            }
            list.appendResultUtf8(ResultLine(i), withPath ? &path : nullptr, unique);
        }
        Report(state, list, before, rows);
    }
}
BENCHMARK(BM_AppendUtf8)
    ->Args({5000000, 0, 0})
    ->Args({5000000, 1, 0})
    ->Args({5000000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A results table of 2,000,000 rows in the two-column layout; every other text holds
// "Apple".
void FillTable(RowList& list) {
    list.appendColumn(u"Source Filename"_s, 3000);
    list.appendColumn(u"Extraction Results"_s, 4400);
    QString path;
    for (qsizetype i = 0; i < 2000000; ++i) {
        if (i % 10000 == 0) {
            path = PathOfRow(i);
        }
        QByteArray line = ResultLine(i);
        if (i % 2 == 0) {
            line.replace("apple", "Apple");
        } else {
            line.replace("apple", "pear!");
        }
        list.appendResult(QString::fromLatin1(line), &path, false);
    }
}

void BM_RemoveRowsNotContainingInSecondColumn(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        RowList list;
        FillTable(list);
        state.ResumeTiming();
        RemoveRowsNotContainingInSecondColumn(list, u"APPLE"_s);
        state.counters["rows"] = double(list.size());
    }
}
BENCHMARK(BM_RemoveRowsNotContainingInSecondColumn)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ClipboardText(benchmark::State& state) {
    RowList list;
    FillTable(list);
    TimeSlicedYield events;
    for (auto _ : state) {
        const QString text = TableClipboardText(list, events);
        state.counters["MB"] = double(text.size()) * 2 / 1e6;
    }
}
BENCHMARK(BM_ClipboardText)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tallowin::bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
