// Scans a generated tree of 10,000 folders holding 100,000 files, as "Add All CSV Files In
// Folder" and a dropped folder do.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "core/rowlist.h"
#include "filelist/folderscan.h"
#include "platform/timeslicedyield.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kFolders = 10000;
// 10,000 folders of ten files give 100,000 files, 80,000 of them .csv.
constexpr int kFilesPerFolder = 10;  // eight .csv and two .txt

// Any report at all makes ScanTree skip the benchmark with an error.
class CountingReporter final : public tallowin::ErrorReporter {
public:
    void report(const QString&, const QString&, int) override { ++count; }
    int count = 0;
};

// Ten folders below the root, ten below each of those, and the rest spread below the
// second level, so the scan goes three levels deep.
QString ParentOf(const QString& root, const QStringList& folders, int index) {
    // Indices 0 to 9 sit under the root.
    if (index < 10) {
        return root;
    }
    if (index < 110) {
        // Indices 10 to 109 go ten to each first-level folder: index 10 to folders[0], index 109
        // to folders[9].
        return folders[(index - 10) / 10];
    }
    // The rest rotate over the 100 second-level folders: index 110 goes to folders[10], 209 to
    // folders[109], 210 back to folders[10]. Every parent has a lower index, so it exists before
    // its child is made.
    return folders[10 + (index - 110) % 100];
}

const QTemporaryDir& Tree() {
    // Built once, on first call; the static unique_ptr keeps the temporary folder, and with it the
    // tree, until the program ends.
    static const std::unique_ptr<QTemporaryDir> tree = [] {
        auto dir = std::make_unique<QTemporaryDir>();
        QStringList folders;
        folders.reserve(kFolders);
        for (int i = 0; i < kFolders; ++i) {
            const QString folder = ParentOf(dir->path(), folders, i) + u"/Folder %1"_s.arg(i);
            QDir().mkdir(folder);
            folders.append(folder);
            for (int f = 0; f < kFilesPerFolder; ++f) {
                // f from 0 to 7 gives data-0.csv to data-7.csv; 8 and 9 give notes-8.txt and
                // notes-9.txt.
                const QString name = f < 8 ? u"/data-%1.csv"_s.arg(f) : u"/notes-%1.txt"_s.arg(f);
                QFile file(folder + name);
                if (file.open(QIODevice::WriteOnly)) {
                    file.write("a,b,c\n");
                }
            }
        }
        return dir;
    }();
    return *tree;
}

void ScanTree(benchmark::State& state, const QString& pattern, qsizetype expectedRows) {
    const QString root = Tree().path();
    tallowin::TimeSlicedYield events;
    CountingReporter errors;
    for (auto _ : state) {
        tallowin::RowList list;
        tallowin::AddFilesInFolderTree(list, root, pattern, events, errors);
        // errors is not reset between iterations, so a report in any earlier pass also ends the
        // benchmark.
        if (list.size() != expectedRows || errors.count != 0) {
            state.SkipWithError("the scan did not find every file");
            return;
        }
        benchmark::DoNotOptimize(list.size());
    }
    state.counters["files"] = double(expectedRows);
    state.counters["folders"] = kFolders;
}

void BM_ScanEveryFile(benchmark::State& state) {
    // "*.*" takes all ten files of every folder: 100,000 rows.
    ScanTree(state, u"*.*"_s, qsizetype(kFolders) * kFilesPerFolder);
}

void BM_ScanCsvFiles(benchmark::State& state) {
    // Only the eight .csv files per folder: 80,000 rows.
    ScanTree(state, u"*.csv"_s, qsizetype(kFolders) * 8);
}

// A chain of nested folders "d", one file in each: the time should grow with the depth, not
// with its square or cube.
void BM_ScanDeepChain(benchmark::State& state) {
    const int depth = int(state.range(0));
    QTemporaryDir chain;
    QString folder = chain.path();
    for (int level = 0; level < depth; ++level) {
        // Each level adds two characters, so at depth 2000 the deepest path is some 4000
        // characters beyond the root.
        folder += u"/d"_s;
        QDir().mkdir(folder);
        QFile file(folder + u"/f.csv"_s);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("a\n");
        }
    }
    tallowin::TimeSlicedYield events;
    CountingReporter errors;
    for (auto _ : state) {
        tallowin::RowList list;
        tallowin::AddFilesInFolderTree(list, chain.path(), u"*.csv"_s, events, errors);
        if (list.size() != depth || errors.count != 0) {
            state.SkipWithError("the scan did not find every file");
            return;
        }
    }
    state.counters["folders"] = depth;
}

BENCHMARK(BM_ScanEveryFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScanCsvFiles)->Unit(benchmark::kMillisecond)->Iterations(5);
// Each depth doubles the last, so a linear scan should about double its time from one case to the
// next.
BENCHMARK(BM_ScanDeepChain)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "Generating %d folders with %d files...\n", kFolders,
                 kFolders * kFilesPerFolder);
    // The tree is built before the first benchmark starts, and the message above explains the long
    // startup.
    Tree();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
