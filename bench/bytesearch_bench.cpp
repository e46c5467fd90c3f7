// "Containing" over raw bytes: the lines of a 100 MB CSV-like buffer that hold a search text,
// found by ByteLineSearch, against the decoded path (decode, split, fold-search each line), a
// plain case-insensitive loop and memmem (case-sensitive, the ceiling). Bytes per second of input.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <cstring>

#include "benchcorpus.h"
#include "core/bytelinesearch.h"
#include "core/lines.h"
#include "core/textdecoding.h"
#include "core/textsearch.h"

using namespace Qt::StringLiterals;

namespace tallowin::bench {
namespace {

const QByteArray& Corpus() {
    static const QByteArray corpus = CorpusWriter().rows(100 * 1024 * 1024);
    return corpus;
}

const QString kSearchTexts[] = {u"pineapple"_s, u"order 4242"_s, u"z\u00FCrich"_s, u"xq"_s,
                                u"\u6771"_s};

void BM_ByteLineSearch(benchmark::State& state) {
    const QByteArray& corpus = Corpus();
    const QString& text = kSearchTexts[state.range(0)];
    const ByteLineSearch search(text);
    size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        ByteLine line;
        for (qsizetype from = 0; search.nextMatchingLine(corpus, from, line); from = line.next) {
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetLabel(text.toStdString() + (search.searchesBytes() ? "" : " (decodes)") + ", " +
                   std::to_string(lines) + " lines");
    state.SetBytesProcessed(int64_t(state.iterations()) * corpus.size());
}

// One block of 1 MB searched again and again, as a streaming reader hands over blocks that
// are still in the cache.
void BM_ByteLineSearchInCache(benchmark::State& state) {
    const QByteArrayView block = QByteArrayView(Corpus()).first(1024 * 1024);
    const QString& text = kSearchTexts[state.range(0)];
    const ByteLineSearch search(text);
    size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        ByteLine line;
        for (qsizetype from = 0; search.nextMatchingLine(block, from, line); from = line.next) {
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetLabel(text.toStdString() + ", " + std::to_string(lines) + " lines");
    state.SetBytesProcessed(int64_t(state.iterations()) * block.size());
}

// What the whole-text path does: decode everything, split it and test each line.
void BM_DecodedPath(benchmark::State& state) {
    const QByteArray& corpus = Corpus();
    const QString& text = kSearchTexts[state.range(0)];
    const FoldedNeedle needle(text);
    size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        const QString decoded = DecodeSystemCodePage(corpus);
        for (const LineSpan& span : SplitIntoLines(decoded)) {
            lines += needle.occursIn(QStringView(decoded).sliced(span.start, span.length)) ? 1 : 0;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetLabel(text.toStdString() + ", " + std::to_string(lines) + " lines");
    state.SetBytesProcessed(int64_t(state.iterations()) * corpus.size());
}

// A plain ASCII case-insensitive search, one byte position at a time.
void BM_PlainCaseInsensitiveLoop(benchmark::State& state) {
    const QByteArray& corpus = Corpus();
    const QByteArray needle = "pineapple";
    const auto* data = reinterpret_cast<const unsigned char*>(corpus.constData());
    const qsizetype last = corpus.size() - needle.size();
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (qsizetype i = 0; i <= last; ++i) {
            qsizetype k = 0;
            while (k < needle.size() && (data[i + k] | 0x20) == needle[k]) {
                ++k;
            }
            hits += k == needle.size() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel(std::to_string(hits) + " hits");
    state.SetBytesProcessed(int64_t(state.iterations()) * corpus.size());
}

// memmem over the whole buffer for one case only: the speed to come close to.
void BM_Memmem(benchmark::State& state) {
    const QByteArray& corpus = Corpus();
    const QByteArray needle = "pineapple";
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        const char* at = corpus.constData();
        const char* end = at + corpus.size();
        while (const void* found = memmem(at, size_t(end - at), needle.constData(), 9)) {
            ++hits;
            at = static_cast<const char*>(found) + 9;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel(std::to_string(hits) + " hits");
    state.SetBytesProcessed(int64_t(state.iterations()) * corpus.size());
}

}  // namespace
}  // namespace tallowin::bench

BENCHMARK(tallowin::bench::BM_ByteLineSearch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(tallowin::bench::BM_ByteLineSearchInCache)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(tallowin::bench::BM_DecodedPath)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(tallowin::bench::BM_PlainCaseInsensitiveLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(tallowin::bench::BM_Memmem)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
