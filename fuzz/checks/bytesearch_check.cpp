// Input: one byte n, then n % 32 bytes of search text (also the text set's items, split at
// '|'), then the block. Bits 5 and 6 of n choose the text set's method (building a matcher
// costs far more than a short block, so each input builds one); with bit 7 set, the block is
// also a file that the "containing" and "not containing" commands read in small blocks.
#include <QStringList>
#include <vector>

#include "checksupport.h"
#include "core/bytelinesearch.h"
#include "core/lines.h"
#include "core/textdecoding.h"
#include "core/textsearch.h"
#include "extract/commandtable.h"
#include "extract/extractionrun.h"
#include "extract/linecommands.h"
#include "extract/memoryroles.h"
#include "extract/resultsink.h"
#include "extract/textsetmatcher.h"
#include "fuzzchecks.h"
#include "quietplatform.h"

namespace tallowin::fuzz {

namespace {

QString Positions(const std::vector<qsizetype>& positions) {
    QStringList shown;
    for (qsizetype position : positions) {
        shown.append(QString::number(position));
    }
    return shown.join(u',');
}

// The search itself on decoded lines against the plain search of folded texts.
void CheckNeedle(const FoldedNeedle& needle, QStringView searchText, QStringView line) {
    const qsizetype found = needle.indexIn(line);
    const qsizetype expected = PlainFoldedIndex(line, searchText);
    if (found != expected) {
        Disagree("the folded search finds another position than the plain one",
                 QString::number(found), QString::number(expected));
    }
}

// The lines the byte search finds are the decoded lines that contain the search text.
void CheckByteLines(QByteArrayView block, QStringView searchText) {
    const QString decoded = DecodeSystemCodePage(block);
    std::vector<LineSpan> spans = SplitIntoLines(decoded);
    if (block.isEmpty()) {
        spans.clear();  // an empty text is one empty line; an empty block has none
    }
    const ByteLineSearch search(searchText);
    const FoldedNeedle needle(searchText);
    size_t next = 0;  // the next reference line the search should find
    auto nextMatching = [&] {
        while (next < spans.size()) {
            const QStringView line =
                QStringView(decoded).sliced(spans[next].start, spans[next].length);
            CheckNeedle(needle, searchText, line);
            if (needle.occursIn(line)) {
                break;
            }
            ++next;
        }
    };
    ByteLine line;
    for (qsizetype from = 0; from < block.size() && search.nextMatchingLine(block, from, line);
         from = line.next) {
        const bool lineEndAfter = line.next > line.end || line.end == block.size();
        if (line.start < from || line.end < line.start || line.next < line.end || !lineEndAfter ||
            line.next > block.size()) {
            Disagree("the byte search answers a line outside the block");
        }
        nextMatching();
        if (next == spans.size()) {
            Disagree("a line found that the decoded path does not find");
        }
        const QString text = DecodeSystemCodePage(block.sliced(line.start, line.end - line.start));
        const QStringView expected =
            QStringView(decoded).sliced(spans[next].start, spans[next].length);
        if (text != expected) {
            Disagree("the byte search finds another line", text, expected);
        }
        ++next;
    }
    nextMatching();
    if (next != spans.size()) {
        Disagree("a line missed by the byte search");
    }
}

// Each way of matching a text set answers what testing each item on its own answers.
void CheckTextSets(QByteArrayView block, const QStringList& items, std::uint8_t choice) {
    static constexpr TextSetMatcher::Method kMethods[] = {
        TextSetMatcher::Method::Fastest, TextSetMatcher::Method::Automaton,
        TextSetMatcher::Method::EachItem, TextSetMatcher::Method::Prefilter};
    TextSetMatcher matcher(items, kMethods[choice % 4]);
    for (qsizetype from = 0; from < block.size();) {
        const ByteLine each = LineStartingAt(block, from);
        const QByteArrayView bytes = block.sliced(each.start, each.end - each.start);
        const QString line = DecodeSystemCodePage(bytes);
        std::vector<qsizetype> expected;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (PlainFoldedIndex(line, items[i]) >= 0) {
                expected.push_back(i);
            }
        }
        const std::vector<qsizetype> decoded = matcher.matchingItems(line);
        if (decoded != expected) {
            Disagree("text set items of the decoded line", Positions(decoded), Positions(expected));
        }
        const std::vector<qsizetype> inBytes = matcher.matchingItemsInBytes(bytes);
        if (inBytes != expected) {
            Disagree("text set items of the line's bytes", Positions(inBytes), Positions(expected));
        }
        from = each.next;
    }
}

// Keeps the texts a command accepts.
class KeptResults final : public ResultSink {
public:
    void clear() override { texts.clear(); }
    void result(QStringView text, const QString&) override { texts.append(text.toString()); }
    // Decoded here rather than by the base class, whose QString::fromUtf8 drops a leading
    // U+FEFF as if it were a byte-order mark (a line "\uFEFFa" arrives as "a"; reported).
    void result(QByteArrayView validUtf8, const QString&) override {
        texts.append(DecodeSystemCodePage(validUtf8));
    }
    void problem(const QString& description, const QString&, int) override {
        Disagree("a problem reading the file", description, {});
    }
    void refusal(const QString& message) override { Disagree("a refusal", message, {}); }

    QStringList texts;
};

// The two commands on the block as a file: the lines of its decoded text that contain the
// search text, and all the others.
void CheckCommands(QByteArrayView block, const QString& searchText, qsizetype blockBytes) {
    if (searchText.isEmpty()) {
        return;  // refused before any file is read
    }
    const QString decoded = DecodeText(block);
    QStringList containing;
    QStringList others;
    for (const LineSpan& span : SplitIntoLines(decoded)) {
        const QStringView line = QStringView(decoded).sliced(span.start, span.length);
        (PlainFoldedIndex(line, searchText) >= 0 ? containing : others).append(line.toString());
    }
    WriteScratchFile(block);
    for (const bool keepContaining : {true, false}) {
        QuietPlatform quiet;
        MemoryRoles host;
        host.inputFileList().appendRow(ScratchFilePath());
        KeptResults results;
        RunDescription described;
        described.command = keepContaining ? Command::Containing : Command::NotContaining;
        described.text = searchText;
        const LiveRun run(described);
        ExtractionContext context{host, quiet.platform, run, &results, blockBytes};
        Extract(context, QStringLiteral("fuzz"));
        const QStringList& expected = keepContaining ? containing : others;
        if (results.texts != expected) {
            Disagree(keepContaining ? "the lines the command finds containing the text"
                                    : "the lines the command finds not containing the text",
                     results.texts.join(u'|'), expected.join(u'|'));
        }
    }
}

}  // namespace

void CheckByteSearch(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    if (input.atEnd()) {
        return;
    }
    const std::uint8_t head = input.byte();
    const QString searchText = DecodeSystemCodePage(input.take(head % 32));
    const QByteArrayView block = input.rest();
    CheckByteLines(block, searchText);
    CheckTextSets(block, searchText.split(u'|'), (head >> 5) & 3);
    if (head & 0x80) {
        CheckCommands(block, searchText, 16 + qsizetype(block.size() % 64));
    }
}

}  // namespace tallowin::fuzz
