/*
 * Answers which items of a list occur in a line, case ignored, and for match case or whole word
 * tests each of those again with an exact needle. The constructor picks the matchers. A few items
 * are searched one by one. Otherwise a gram prefilter is used whose automata wait until a line
 * needs them, or the text and byte automata are built at once. Byte lines try byte searches, the
 * prefilter and the byte automaton in turn, then decode and take the UTF-16 path. Answers live in
 * member buffers reused by the next call.
 */
#include "extract/textsetmatcher.h"

#include <utility>

#include "core/textdecoding.h"

namespace tallowin {

namespace {

// Up to this many items, searching for each on its own beats one pass of the automaton.
constexpr qsizetype kMostItemsSearchedOneByOne = 8;

}  // namespace

TextSetMatcher::TextSetMatcher(const QStringList& items, Method method, bool matchCase,
                               bool wholeWord)
    : m_itemCount(items.size()), m_found(items.size()) {
    // m_exact stays empty without either option, and that emptiness is what lets the matching
    // calls skip the second test.
    if (matchCase || wholeWord) {
        m_exact.reserve(size_t(items.size()));
        for (const QString& item : items) {
            m_exact.emplace_back(item, matchCase, wholeWord);
        }
    }
    // With Fastest, 8 items are searched one by one while 9 try the prefilter. Once the prefilter
    // is built, the return skips the needles, and the automata are built only when a line first
    // needs them.
    if (method == Method::Prefilter ||
        (method == Method::Fastest && items.size() > kMostItemsSearchedOneByOne)) {
        m_prefilter = GramPrefilter(items);
        if (m_prefilter.isBuilt()) {
            m_pendingItems = items;
            return;
        }
    }
    // Built even for one-by-one items, so byte lines that a byte search cannot serve still avoid
    // decoding.
    m_byteAutomaton = ByteAutomaton(items);
    const bool oneByOne = method == Method::EachItem ||
                          (method == Method::Fastest && items.size() <= kMostItemsSearchedOneByOne);
    if (oneByOne) {
        m_needles.reserve(size_t(items.size()));
        for (const QString& item : items) {
            m_needles.emplace_back(item);
            m_byteSearches.emplace_back(item);
            // One search that needs decoded text sends every byte line past the byte searches.
            m_byteSearchesServe = m_byteSearchesServe && m_byteSearches.back().searchesBytes();
        }
    } else {
        m_textAutomaton = TextAutomaton(items);
    }
}

void TextSetMatcher::buildPendingAutomata() {
    // The exchange empties the pending list, so the callers' isEmpty checks make this build happen
    // once.
    const QStringList items = std::exchange(m_pendingItems, {});
    m_byteAutomaton = ByteAutomaton(items);
    m_textAutomaton = TextAutomaton(items);
}

const std::vector<qsizetype>& TextSetMatcher::matchingItemsInBytes(QByteArrayView line) {
    const std::vector<qsizetype>& found = itemsIgnoringCaseInBytes(line);
    if (m_exact.empty() || found.empty()) {
        return found;
    }
    // Decoded only when some item survived and a second test is needed; the member keeps the text
    // alive during keptOf.
    m_exactLine = DecodeSystemCodePage(line);
    return keptOf(found, m_exactLine);
}

const std::vector<qsizetype>& TextSetMatcher::matchingItems(QStringView line) {
    const std::vector<qsizetype>& found = itemsIgnoringCase(line);
    if (m_exact.empty() || found.empty()) {
        return found;
    }
    return keptOf(found, line);
}

const std::vector<qsizetype>& TextSetMatcher::keptOf(const std::vector<qsizetype>& found,
                                                     QStringView line) {
    m_kept.clear();
    for (const qsizetype item : found) {
        if (m_exact[size_t(item)].occursIn(line)) {
            m_kept.push_back(item);
        }
    }
    return m_kept;
}

const std::vector<qsizetype>& TextSetMatcher::itemsIgnoringCaseInBytes(QByteArrayView line) {
    m_found.clear();
    if (line.isEmpty() || m_itemCount == 0) {
        return m_found.items();
    }
    if (!m_needles.empty() && m_byteSearchesServe) {
        // A few items: each searched for in the bytes on its own, as the UTF-16 path does.
        ByteLine found;
        for (size_t k = 0; k < m_byteSearches.size(); ++k) {
            if (m_byteSearches[k].nextMatchingLine(line, 0, found)) {
                m_found.add(qsizetype(k));
            }
        }
        return m_found.items();
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    if (m_prefilter.isBuilt() && m_prefilter.servesLine(bytes, line.size())) {
        m_found.startPass();
        // When find answers false, the line falls through to the automata with a fresh pass.
        if (m_prefilter.find(bytes, line.size(), m_found)) {
            return m_found.sorted();
        }
    }
    if (!m_pendingItems.isEmpty()) {
        buildPendingAutomata();
    }
    if (m_byteAutomaton.isBuilt()) {
        m_found.startPass();
        if (m_byteAutomaton.find(bytes, line.size(), m_found)) {
            return m_found.sorted();
        }
    }
    // Neither byte matcher settled the line, so it is decoded and takes the UTF-16 path, which
    // clears m_found again.
    m_decoded = DecodeSystemCodePage(line);
    return itemsIgnoringCase(m_decoded);
}

const std::vector<qsizetype>& TextSetMatcher::itemsIgnoringCase(QStringView line) {
    m_found.clear();
    if (line.isEmpty() || m_itemCount == 0) {
        return m_found.items();
    }
    if (!m_needles.empty()) {
        for (size_t k = 0; k < m_needles.size(); ++k) {
            if (m_needles[k].occursIn(line)) {
                m_found.add(qsizetype(k));
            }
        }
        return m_found.items();
    }
    if (m_prefilter.isBuilt() && m_prefilter.servesLine(line)) {
        m_found.startPass();
        if (m_prefilter.find(line.utf16(), line.size(), m_found)) {
            return m_found.sorted();
        }
    }
    if (!m_pendingItems.isEmpty()) {
        buildPendingAutomata();
    }
    // The text automaton exists here: built by the constructor, or just above when the prefilter
    // came first.
    m_found.startPass();
    m_textAutomaton.find(line, m_found);
    return m_found.sorted();
}

}  // namespace tallowin
