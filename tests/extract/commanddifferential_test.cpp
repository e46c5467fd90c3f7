// Every command run over files read in blocks (small ones, so block edges fall everywhere)
// must give exactly what the whole decoded text gives: the reference reads each file whole
// with ReadTextFileLines and applies the command's rule line by line.
#include <gtest/gtest.h>

#include <random>

#include "core/textdecoding.h"
#include "core/textsearch.h"
#include "extract/betweenmarkers.h"
#include "extract/linecommands.h"
#include "extract/linesbynumber.h"
#include "extract/resultsink.h"
#include "extract/textsetmatcher.h"
#include "extract/textsets.h"
#include "support/extractionfixture.h"
#include "support/randomtext.h"
#include "support/textfilereader.h"

using namespace Qt::StringLiterals;

namespace tallowin {
namespace {

using testing::ExtractionTest;

// Keeps what a command hands over, in order.
class RecordingSink final : public ResultSink {
public:
    // Empties only the results; runAndCompare clears the problems itself before each block size.
    void clear() override { results.clear(); }
    void result(QStringView text, const QString& path) override {
        results.append(path + u'|' + text.toString());
    }
    // The byte form must be valid UTF-8, yet the text is still recorded after a failed check so
    // the comparison shows what came through.
    void result(QByteArrayView validUtf8, const QString& path) override {
        EXPECT_TRUE(IsValidUtf8(validUtf8));
        results.append(path + u'|' + QString::fromUtf8(validUtf8));
    }
    // Problems keep the line number and description but drop the path; any entry makes
    // runAndCompare fail and print them.
    void problem(const QString& description, const QString&, int line) override {
        problems.append(QString::number(line) + u' ' + description);
    }
    void refusal(const QString& message) override { problems.append(message); }

    QStringList results;
    QStringList problems;
};

// The draw is uniform over seven entries, three of them SystemCodePage, so about three files in
// seven use the system code page.
const TextEncoding kEncodings[] = {TextEncoding::SystemCodePage, TextEncoding::SystemCodePage,
                                   TextEncoding::SystemCodePage, TextEncoding::Utf8,
                                   TextEncoding::Utf16LE,        TextEncoding::Utf16BE,
                                   TextEncoding::Utf32LE};

// A search text: mostly a piece of the text itself, with its case changed here and there.
QString SearchTextFrom(std::mt19937& random, const QString& text) {
    // Fixed texts that need not occur in the files, including characters outside ASCII and a
    // carriage return, so searches also cover texts with no match.
    static const char16_t* const kOthers[] = {u"apple", u"I",      u"\u0130", u"\u212A",
                                              u"k",     u"\u017F", u"s",      u"\u00E9x",
                                              u"日",    u"Z\r",    u"xX",     u"a\u00E9"};
    // An empty first file leaves nothing to cut a piece from; otherwise one draw in four still
    // takes a fixed text.
    if (text.isEmpty() || random() % 4 == 0) {
        return QString::fromUtf16(kOthers[random() % std::size(kOthers)]);
    }
    const qsizetype at = qsizetype(random() % text.size());
    // The piece is 1 to 6 characters, cut short at the text's end: with 10 characters and at = 8,
    // a drawn length of 5 becomes 2.
    const qsizetype length = qMin<qsizetype>(1 + qsizetype(random() % 6), text.size() - at);
    QString piece = text.mid(at, length);
    // Each character flips case with chance one half, so the search is exercised across case
    // differences.
    for (QChar& c : piece) {
        if (random() % 2 == 0) {
            c = c.isUpper() ? c.toLower() : c.toUpper();
        }
    }
    return piece;
}

class CommandDifferential : public ExtractionTest {
protected:
    // Writes a few random files into the file list; answers their decoded lines.
    std::vector<QStringList> makeFiles(const QStringList& extra) {
        // Clearing first keeps earlier rounds' files out of the run, so the row index pathOf uses
        // matches the index in the returned vector.
        host.files.clearRows();
        std::vector<QStringList> lines;
        // One to three files per round.
        const int count = 1 + int(random() % 3);
        for (int f = 0; f < count; ++f) {
            const TextEncoding encoding = kEncodings[random() % std::size(kEncodings)];
            QByteArray bytes =
                testing::MarkOf(encoding) + testing::RandomBody(random, encoding, extra);
            // A body starting with the UTF-8 byte-order mark would carry that mark in a
            // system-code-page file; the leading 'q' keeps it from opening the file.
            if (encoding == TextEncoding::SystemCodePage && bytes.startsWith("\xEF\xBB\xBF")) {
                bytes.prepend('q');
            }
            const QString path = addFile(u"f"_s + QString::number(f) + u".txt"_s, bytes);
            // The expected lines come from reading the whole file at once, the reference the
            // block-wise commands are held to.
            lines.push_back(ReadTextFileLines(path).toStringList());
        }
        return lines;
    }

    QString pathOf(size_t file) const { return host.files.text(qsizetype(file)); }

    void runAndCompare(const std::function<void()>& run, const QStringList& expected,
                       const QString& what) {
        // Block sizes 16 and 29 put block edges at many offsets inside characters and line ends;
        // 4096 covers the ordinary case. Each size reruns the same command afresh.
        for (qsizetype blockBytes : {16, 29, 4096}) {
            sink.results.clear();
            sink.problems.clear();
            ctx.blockBytes = blockBytes;
            run();
            ASSERT_EQ(sink.results, expected) << what.toStdString() << " block " << blockBytes;
            ASSERT_TRUE(sink.problems.isEmpty()) << sink.problems.join(u'\n').toStdString();
        }
    }

    // The fixed seed makes every round repeat exactly.
    std::mt19937 random{7};
    RecordingSink sink;
    // Built once with the sink; runAndCompare changes only its blockBytes.
    ExtractionContext ctx = context(&sink);
};

TEST_F(CommandDifferential, AllContainingAndNotContaining) {
    for (int round = 0; round < 300; ++round) {
        const std::vector<QStringList> lines = makeFiles({});
        const QString text = SearchTextFrom(random, lines[0].join(u'\n'));
        // The reference decides containment with the same FoldedNeedle on each decoded line,
        // sorting lines in file then line order.
        const FoldedNeedle needle(text);
        QStringList all, containing, notContaining;
        for (size_t f = 0; f < lines.size(); ++f) {
            for (const QString& line : lines[f]) {
                all.append(pathOf(f) + u'|' + line);
                (needle.occursIn(line) ? containing : notContaining)
                    .append(pathOf(f) + u'|' + line);
            }
        }
        runAndCompare([&] { ExtractAllLines(ctx, u"All"_s); }, all, u"all"_s);
        // The search text reaches the commands through described; redescribe is called after
        // changing it and before the commands that read it.
        described.text = text;
        redescribe();
        runAndCompare([&] { ExtractLinesContaining(ctx, u"C"_s); }, containing,
                      u"containing "_s + text);
        runAndCompare([&] { ExtractLinesNotContaining(ctx, u"N"_s); }, notContaining,
                      u"not containing "_s + text);
    }
}

TEST_F(CommandDifferential, LinesByNumber) {
    for (int round = 0; round < 200; ++round) {
        const std::vector<QStringList> lines = makeFiles({});
        std::vector<int> numbers;
        QStringList typed;
        for (int k = 1 + int(random() % 5); k > 0; --k) {
            // One to five numbers from -1 to 10; any below 1 or past a file's last line gives
            // nothing for that file.
            numbers.push_back(int(random() % 12) - 1);
            typed.append(QString::number(numbers.back()));
        }
        QStringList expected;
        for (size_t f = 0; f < lines.size(); ++f) {
            for (int n : numbers) {
                if (n >= 1 && n <= lines[f].size()) {
                    expected.append(pathOf(f) + u'|' + lines[f][n - 1]);
                }
            }
        }
        const QString list = typed.join(u',');
        described.numbers = list;
        redescribe();
        runAndCompare([&] { ExtractLinesByNumber(ctx, u"L"_s); }, expected, list);
        sink.problems.clear();
    }
}

TEST_F(CommandDifferential, BetweenMarkers) {
    // Markers the random bodies may contain, including a CR LF pair; "ap" and "le" are pieces of
    // "apple", one of the fixed search texts.
    const QStringList markers = {u"<b>"_s, u"</b>"_s, u"\r\n"_s, u"ap"_s, u"le"_s};
    for (int round = 0; round < 300; ++round) {
        const std::vector<QStringList> lines = makeFiles(markers);
        // One start in three is a piece of the text, possibly with its case changed.
        const QString start = random() % 3 == 0 ? SearchTextFrom(random, lines[0].join(u'\n'))
                                                : markers[qsizetype(random() % markers.size())];
        const QString end = markers[qsizetype(random() % markers.size())];
        QStringList expected;
        for (size_t f = 0; f < lines.size(); ++f) {
            // The reference uses the whole decoded text rather than lines because stretches can
            // cross line ends. Empty stretches are not expected as results.
            const QString whole = ReadTextFileText(pathOf(f));
            for (QStringView stretch : FindStretchesBetweenMarkers(whole, start, end)) {
                if (!stretch.isEmpty()) {
                    expected.append(pathOf(f) + u'|' + stretch.toString());
                }
            }
        }
        described.startMarker = start;
        described.endMarker = end;
        redescribe();
        runAndCompare([&] { RunBetweenMarkers(ctx, u"M"_s); }, expected, start + u" .. "_s + end);
    }
}

TEST_F(CommandDifferential, TextSets) {
    for (int round = 0; round < 200; ++round) {
        const std::vector<QStringList> lines = makeFiles({});
        QStringList items;
        for (int k = 1 + int(random() % 6); k > 0; --k) {
            items.append(SearchTextFrom(random, lines[0].join(u'\n')));
        }
        TextSetMatcher matcher(items);
        QStringList expected;
        for (size_t f = 0; f < lines.size(); ++f) {
            for (const QString& line : lines[f]) {
                // A line is expected once per item it matches: a line matching two items appears
                // twice in a row.
                for (size_t n = matcher.matchingItems(line).size(); n > 0; --n) {
                    expected.append(pathOf(f) + u'|' + line);
                }
            }
        }
        described.items = items;
        redescribe();
        runAndCompare([&] { RunTextSets(ctx, u"T"_s); }, expected, items.join(u", "_s));
    }
}

}  // namespace
}  // namespace tallowin
