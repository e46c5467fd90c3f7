// Random bytes through the byte search and the text sets on bytes, against decoding the
// block and testing each decoded line. Input: one byte n, then n bytes of search text (also
// the text set's items, split at '|'), then the block.
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/bytelinesearch.h"
#include "core/casefold.h"
#include "core/textdecoding.h"
#include "core/textfilereader.h"
#include "extract/textsetmatcher.h"

using namespace tallowin;

namespace {

[[noreturn]] void Differs(const char* what) {
    std::fprintf(stderr, "the byte path differs from the decoded path: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t textBytes = qMin<size_t>(data[0] % 32, size - 1);
    const QByteArrayView head(reinterpret_cast<const char*>(data) + 1, qsizetype(textBytes));
    const QByteArrayView block(reinterpret_cast<const char*>(data) + 1 + textBytes,
                               qsizetype(size - 1 - textBytes));
    const QString searchText = DecodeSystemCodePage(head);

    // The reference: the whole block decoded, split into lines.
    const QString decoded = DecodeSystemCodePage(block);
    std::vector<LineSpan> spans = SplitIntoLines(decoded);
    if (block.isEmpty()) {
        spans.clear();  // an empty text is one empty line; an empty block has none
    }

    const ByteLineSearch search(searchText);
    const FoldedNeedle needle(searchText);
    size_t next = 0;  // the next reference line the search should find
    auto nextMatching = [&] {
        while (next < spans.size() && !needle.occursIn(QStringView(decoded).sliced(
                                          spans[next].start, spans[next].length))) {
            ++next;
        }
    };
    ByteLine line;
    for (qsizetype from = 0; from < block.size() && search.nextMatchingLine(block, from, line);
         from = line.next) {
        nextMatching();
        if (next == spans.size()) {
            Differs("a line found that the decoded path does not find");
        }
        const QString text = DecodeSystemCodePage(block.sliced(line.start, line.end - line.start));
        if (text != QStringView(decoded).sliced(spans[next].start, spans[next].length)) {
            Differs("another line found");
        }
        ++next;
    }
    nextMatching();
    if (next != spans.size()) {
        Differs("a line missed");
    }

    // The text set: each line's raw bytes against its decoded text.
    const QStringList items = searchText.split(u'|');
    TextSetMatcher bytesMatcher(items);
    TextSetMatcher decodedMatcher(items);
    for (qsizetype from = 0; from < block.size();) {
        const ByteLine each = LineStartingAt(block, from);
        const QByteArrayView bytes = block.sliced(each.start, each.end - each.start);
        const std::vector<qsizetype> expected =
            decodedMatcher.matchingItems(DecodeSystemCodePage(bytes));
        if (bytesMatcher.matchingItemsInBytes(bytes) != expected) {
            Differs("text set items");
        }
        from = each.next;
    }
    return 0;
}
