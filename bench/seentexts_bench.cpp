// The set of printed texts that tallowin-cli keeps for --dedupe: the time per insert and the
// memory per distinct line, on short distinct lines (10 million of them are 78 MB of output,
// as from `seq 0 9999999`). Counters:
//   bytes_per_line       what the set holds (table and chunks) per distinct line
//   peak_bytes_per_line  the growth of the process's peak resident memory per distinct line
//   output_bytes_per_line  the bytes --dedupe prints per line (the text and its line end)
// The README's bound for all --dedupe is 64 MB + the bytes of its output + 24 bytes a line.
//   build/bench/seentexts_bench
#include <benchmark/benchmark.h>

#include <QByteArrayView>
#include <QFile>
#include <charconv>

#include "cli/seentexts.h"

using namespace Qt::StringLiterals;

namespace tallowin::bench {
namespace {

// A figure of /proc/self/status in bytes ("VmRSS:", "VmHWM:"), or 0.
double StatusBytes(const char* field) {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toDouble() *
                   1024.0;
        }
    }
    return 0;
}

// Argument: lines, each the decimal number of its index.
void BM_ShortDistinctLines(benchmark::State& state) {
    const std::int64_t lines = state.range(0);
    for (auto _ : state) {
        const double before = StatusBytes("VmRSS:");
        SeenTexts seen;
        double outputBytes = 0;
        char text[24];
        for (std::int64_t i = 0; i < lines; ++i) {
            const auto [end, error] = std::to_chars(text, text + sizeof text, i);
            const auto length = qsizetype(end - text);
            outputBytes += double(length + 1);
            if (!seen.insert(QByteArrayView(text, length))) {
                state.SkipWithError("a distinct line was taken for a duplicate");
                return;
            }
        }
        const double count = double(seen.size());
        state.counters["bytes_per_line"] = double(seen.bytesHeld()) / count;
        state.counters["peak_bytes_per_line"] = (StatusBytes("VmHWM:") - before) / count;
        state.counters["output_bytes_per_line"] = outputBytes / count;
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
// One iteration: the peak of the process is that of the first set.
BENCHMARK(BM_ShortDistinctLines)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallowin::bench

BENCHMARK_MAIN();
