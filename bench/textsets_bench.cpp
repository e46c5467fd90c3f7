// The text-set test with many items: one pass of the automaton over each line against
// testing every item on its own, as a plain containment test per item would.
#include <benchmark/benchmark.h>

#include <QStringList>
#include <random>

#include "benchcorpus.h"
#include "core/bytelinesearch.h"
#include "core/textdecoding.h"
#include "core/textsearch.h"
#include "extract/textsetmatcher.h"

using namespace tallowin;

namespace {

QString RandomWord(std::mt19937& random, int minLength, int maxLength) {
    std::uniform_int_distribution<int> length(minLength, maxLength);
    std::uniform_int_distribution<int> letter(0, 25);
    QString word;
    for (int n = length(random); n > 0; --n) {
        word.append(QChar(u'a' + letter(random)));
    }
    return word;
}

QStringList Items(int count) {
    std::mt19937 random(7);
    QStringList items;
    for (int k = 0; k < count; ++k) {
        items.append(RandomWord(random, 4, 10));
    }
    return items;
}

QStringList Lines() {
    std::mt19937 random(11);
    QStringList lines;
    for (int n = 0; n < 2000; ++n) {
        QString line;
        for (int w = 0; w < 12; ++w) {
            line += RandomWord(random, 2, 8) + u',';
        }
        lines.append(line);
    }
    return lines;
}

void RunMatcher(benchmark::State& state, TextSetMatcher::Method method) {
    const QStringList items = Items(int(state.range(0)));
    const QStringList lines = Lines();
    TextSetMatcher matcher(items, method);
    for (auto _ : state) {
        size_t found = 0;
        for (const QString& line : lines) {
            found += matcher.matchingItems(line).size();
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}

// What a run uses: the faster of the two ways for the number of items.
void BM_Matcher(benchmark::State& state) {
    RunMatcher(state, TextSetMatcher::Method::Fastest);
}

void BM_AutomatonAlways(benchmark::State& state) {
    RunMatcher(state, TextSetMatcher::Method::Automaton);
}

void BM_EachItemOnItsOwn(benchmark::State& state) {
    const QStringList items = Items(int(state.range(0)));
    const QStringList lines = Lines();
    std::vector<FoldedNeedle> needles;
    for (const QString& item : items) {
        needles.emplace_back(item);
    }
    for (auto _ : state) {
        size_t found = 0;
        for (const QString& line : lines) {
            for (const FoldedNeedle& needle : needles) {
                found += needle.occursIn(line) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}

void BM_BuildAutomaton(benchmark::State& state) {
    const QStringList items = Items(int(state.range(0)));
    for (auto _ : state) {
        TextSetMatcher matcher(items, TextSetMatcher::Method::Automaton);
        benchmark::DoNotOptimize(matcher.itemCount());
    }
}

const QByteArray& CsvBytes() {
    static const QByteArray corpus = bench::CorpusWriter().rows(32 * 1024 * 1024);
    return corpus;
}

// A text set over the raw bytes of CSV rows, line by line, as a streaming run tests them; the
// items are at least range(1) letters long.
void RunOverCsvBytes(benchmark::State& state, TextSetMatcher::Method method) {
    const QByteArray& corpus = CsvBytes();
    std::mt19937 random(7);
    QStringList items;
    for (int k = 0; k < int(state.range(0)); ++k) {
        items.append(RandomWord(random, int(state.range(1)), int(state.range(1)) + 6));
    }
    TextSetMatcher matcher(items, method);
    size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (qsizetype from = 0; from < corpus.size();) {
            const ByteLine line = LineStartingAt(corpus, from);
            lines += matcher.matchingItemsInBytes(
                                QByteArrayView(corpus).sliced(line.start, line.end - line.start))
                             .empty()
                         ? 0
                         : 1;
            from = line.next;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetLabel(std::to_string(lines) + " lines");
    state.SetBytesProcessed(int64_t(state.iterations()) * corpus.size());
}

// What a run uses: the prefilter for items of 4 letters or more.
void BM_TextSetOverCsvBytes(benchmark::State& state) {
    RunOverCsvBytes(state, TextSetMatcher::Method::Fastest);
}

// The automaton over bytes for every line, as before the prefilter.
void BM_TextSetOverCsvBytesAutomaton(benchmark::State& state) {
    RunOverCsvBytes(state, TextSetMatcher::Method::Automaton);
}

// The same lines decoded one by one and matched as UTF-16, the way before the byte automaton.
void BM_TextSetOverDecodedLines(benchmark::State& state) {
    const QByteArray& corpus = CsvBytes();
    TextSetMatcher matcher(Items(int(state.range(0))));
    size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (qsizetype from = 0; from < corpus.size();) {
            const ByteLine line = LineStartingAt(corpus, from);
            const QString text = DecodeSystemCodePage(
                QByteArrayView(corpus).sliced(line.start, line.end - line.start));
            lines += matcher.matchingItems(text).empty() ? 0 : 1;
            from = line.next;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetLabel(std::to_string(lines) + " lines");
    state.SetBytesProcessed(int64_t(state.iterations()) * corpus.size());
}

// "Containing" over the same bytes, the yardstick of the text set.
void BM_ContainingOverCsvBytes(benchmark::State& state) {
    const QByteArray& corpus = CsvBytes();
    const ByteLineSearch search(u"pineapple");
    size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        ByteLine line;
        for (qsizetype from = 0; search.nextMatchingLine(corpus, from, line); from = line.next) {
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetLabel(std::to_string(lines) + " lines");
    state.SetBytesProcessed(int64_t(state.iterations()) * corpus.size());
}

}  // namespace

BENCHMARK(BM_TextSetOverCsvBytes)
    ->Args({3, 4})
    ->Args({1000, 4})
    ->Args({1000, 6})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSetOverCsvBytesAutomaton)
    ->Args({1000, 4})
    ->Args({1000, 6})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSetOverDecodedLines)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainingOverCsvBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matcher)->Arg(3)->Arg(8)->Arg(16)->Arg(100)->Arg(5000);
BENCHMARK(BM_AutomatonAlways)->Arg(3)->Arg(8)->Arg(16)->Arg(100)->Arg(5000);
BENCHMARK(BM_EachItemOnItsOwn)->Arg(3)->Arg(8)->Arg(16)->Arg(100)->Arg(5000);
BENCHMARK(BM_BuildAutomaton)->Arg(3)->Arg(5000);

BENCHMARK_MAIN();
