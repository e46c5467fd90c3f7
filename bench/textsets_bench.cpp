// The text-set test with many items: one pass of the automaton over each line against
// testing every item on its own, as a plain containment test per item would.
#include <benchmark/benchmark.h>

#include <QStringList>
#include <random>

#include "core/casefold.h"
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

}  // namespace

BENCHMARK(BM_Matcher)->Arg(3)->Arg(8)->Arg(16)->Arg(100)->Arg(5000);
BENCHMARK(BM_AutomatonAlways)->Arg(3)->Arg(8)->Arg(16)->Arg(100)->Arg(5000);
BENCHMARK(BM_EachItemOnItsOwn)->Arg(3)->Arg(8)->Arg(16)->Arg(100)->Arg(5000);
BENCHMARK(BM_BuildAutomaton)->Arg(3)->Arg(5000);

BENCHMARK_MAIN();
