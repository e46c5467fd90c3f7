// Worst cases of every text search: one long line of 'a' searched for texts built to defeat the
// fast scans (long runs of the line's letter with the difference at the end, near the end, or
// outside ASCII), through each surface that searches text. Prints the seconds each case took and
// what it found, so a search whose time grows with search-text length x line length shows at once.
//   worstcase_bench [--line BYTES] [--needle UNITS] [--only SUBSTRING]
// (defaults: a 2,000,000-byte line, 50,000 repeated units before the difference).
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/bytelinesearch.h"
#include "core/rowfilters.h"
#include "core/rowlist.h"
#include "core/textdecoding.h"
#include "core/textsearch.h"
#include "extract/betweenmarkers.h"
#include "extract/textsetmatcher.h"

using namespace tallowin;
using namespace Qt::StringLiterals;

namespace {

struct Options {
    qsizetype line = 2'000'000;
    qsizetype needle = 50'000;
    std::string only;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--line") {
            options.line = std::stoll(argv[i + 1]);
        } else if (name == "--needle") {
            options.needle = std::stoll(argv[i + 1]);
        } else if (name == "--only") {
            options.only = argv[i + 1];
        }
    }
    return options;
}

// The search texts: the run of 'a' and then a 'b' (the last unit differs), a 'b' and an 'a'
// (the last unit matches, the one before does not), or an 'é' (not ASCII).
struct Shape {
    const char* name;
    QString tail;
};
const Shape kShapes[] = {{"a^n b", u"b"_s}, {"a^n ba", u"ba"_s}, {"a^n \u00E9", u"\u00E9"_s}};

// Items that are each a few letters long and occur nowhere in the line, to make a set large
// enough for the set's one-pass methods.
QStringList Filler() {
    return {u"pear"_s, u"plum"_s, u"kiwi"_s, u"lime"_s,  u"fig,"_s,
            u"date"_s, u"yuzu"_s, u"sloe"_s, u"quince"_s};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options options = ParseOptions(argc, argv);
    const QByteArray lineBytes(options.line, 'a');
    const QString line = QString::fromLatin1(lineBytes);
    const QString run(options.needle, u'a');
    std::printf("line %lld bytes of 'a', search texts of %lld repeated units and a tail\n",
                static_cast<long long>(options.line), static_cast<long long>(options.needle));

    auto time = [&](const std::string& name, const std::function<long long()>& body) {
        if (!options.only.empty() && name.find(options.only) == std::string::npos) {
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const long long found = body();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-44s %10.4f s  (found %lld)\n", name.c_str(), seconds, found);
        std::fflush(stdout);
    };

    for (const Shape& shape : kShapes) {
        const QString needle = run + shape.tail;
        const std::string suffix = std::string(" [") + shape.name + "]";
        time("containing, bytes" + suffix, [&] {
            const ByteLineSearch search(needle);
            ByteLine found;
            return search.nextMatchingLine(lineBytes, 0, found) ? 1LL : 0LL;
        });
        time("containing, decoded" + suffix,
             [&] { return FoldedNeedle(needle).occursIn(line) ? 1LL : 0LL; });
        time("row filter" + suffix, [&] {
            RowList list;
            list.appendRow(line);
            RemoveRowsContaining(list, needle);
            return static_cast<long long>(list.size());
        });
        time("markers, start marker" + suffix, [&] {
            return static_cast<long long>(
                FindStretchesBetweenMarkers(line + u'|', needle, u"|").size());
        });
        time("markers, end marker reversed" + suffix, [&] {
            // The end marker is matched with case: its difference put first defeats a scan
            // that compares from the end.
            QString end = shape.tail;
            std::reverse(end.begin(), end.end());
            return static_cast<long long>(
                FindStretchesBetweenMarkers(line, u"a", end + run).size());
        });
        time("markers, streamed in 64 KiB pieces" + suffix, [&] {
            StretchFinder finder(needle, u"|");
            long long stretches = 0;
            for (qsizetype at = 0; at < line.size(); at += 65536) {
                finder.feed(QStringView(line).sliced(at, qMin<qsizetype>(65536, line.size() - at)),
                            [&](QStringView) { ++stretches; });
            }
            return stretches;
        });
        time("text set, few items, bytes" + suffix, [&] {
            TextSetMatcher matcher({needle, u"pear"_s});
            return static_cast<long long>(matcher.matchingItemsInBytes(lineBytes).size());
        });
        time("text set, few items, decoded" + suffix, [&] {
            TextSetMatcher matcher({needle, u"pear"_s});
            return static_cast<long long>(matcher.matchingItems(line).size());
        });
        time("text set, many items, bytes" + suffix, [&] {
            TextSetMatcher matcher(Filler() << needle);
            return static_cast<long long>(matcher.matchingItemsInBytes(lineBytes).size());
        });
        time("text set, many items, decoded" + suffix, [&] {
            TextSetMatcher matcher(Filler() << needle);
            return static_cast<long long>(matcher.matchingItems(line).size());
        });
    }
    // Items that end inside one another: "a", "aa", ... up to as many as a search text of the
    // given length holds in total, each ending at every position of the line.
    QStringList nested;
    for (qsizetype length = 1, total = 0; total + length <= options.needle; total += length++) {
        nested.append(QString(length, u'a'));
    }
    const std::string nestedName = " [" + std::to_string(nested.size()) + " nested items]";
    time("text set, automaton, bytes" + nestedName, [&] {
        TextSetMatcher matcher(nested, TextSetMatcher::Method::Automaton);
        return static_cast<long long>(matcher.matchingItemsInBytes(lineBytes).size());
    });
    time("text set, automaton, decoded" + nestedName, [&] {
        TextSetMatcher matcher(nested, TextSetMatcher::Method::Automaton);
        return static_cast<long long>(matcher.matchingItems(line).size());
    });
    return 0;
}
