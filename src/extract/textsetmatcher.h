#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "core/bytelinesearch.h"
#include "core/textsearch.h"
#include "extract/byteautomaton.h"
#include "extract/founditems.h"
#include "extract/gramprefilter.h"
#include "extract/textautomaton.h"

namespace tallowin {

// Finds which items of a text set occur in a line, ignoring case, choosing among the matchers:
// many items are found in one pass over the line by an automaton (TextAutomaton over decoded
// text, ByteAutomaton over bytes); a few are searched for one by one, which is faster for them;
// when every item is ASCII and a few bytes long, lines go through a GramPrefilter instead of the
// automata. Built once for a list of items; build a new one when the list changes.
class TextSetMatcher final {
public:
    // Fastest: a few items one by one, else the prefilter when the items allow it, else the
    // automaton. Prefilter: the prefilter whenever the items allow it (else the automaton).
    enum class Method { Fastest, Automaton, EachItem, Prefilter };

    TextSetMatcher() = default;
    // With `matchCase` or `wholeWord`, an item counts only where it occurs that way: the
    // matchers find the items that occur with case ignored, and each of those is tested again.
    explicit TextSetMatcher(const QStringList& items, Method method = Method::Fastest,
                            bool matchCase = false, bool wholeWord = false);

    qsizetype itemCount() const { return m_itemCount; }

    // The positions of the items that occur in `line`, each once, ascending. An empty item
    // occurs in every line that is not empty. The answer stays valid until the next call.
    const std::vector<qsizetype>& matchingItems(QStringView line);

    // The same answer as matchingItems for the decoded text of `line` (UTF-8, a byte that is not
    // valid UTF-8 as its Windows-1252 character), given as its raw bytes without a line end. A
    // line goes through the byte automaton, decoding only its characters outside ASCII; a few
    // items are each searched for in the bytes; items the prefilter serves go through it first.
    const std::vector<qsizetype>& matchingItemsInBytes(QByteArrayView line);

    // Whether matchingItemsInBytes and matchingItems go through the prefilter for these items.
    bool usesPrefilter() const { return m_prefilter.isBuilt(); }

    static constexpr qsizetype kShortestPrefilterItem = GramPrefilter::kShortestItem;

private:
    // The items that occur in the line with case ignored, anywhere.
    const std::vector<qsizetype>& itemsIgnoringCase(QStringView line);
    const std::vector<qsizetype>& itemsIgnoringCaseInBytes(QByteArrayView line);
    // Of `found`, those that occur in `line` as the options ask.
    const std::vector<qsizetype>& keptOf(const std::vector<qsizetype>& found, QStringView line);

    // The automata serve only lines the prefilter does not: built for the first such line.
    void buildPendingAutomata();

    qsizetype m_itemCount = 0;
    std::vector<FoldedNeedle> m_needles;         // used instead of the automata for a few items
    std::vector<ByteLineSearch> m_byteSearches;  // the same items, searched for in bytes
    bool m_byteSearchesServe = true;             // false: one of them needs decoded text
    GramPrefilter m_prefilter;
    TextAutomaton m_textAutomaton;
    ByteAutomaton m_byteAutomaton;
    QStringList m_pendingItems;  // the items, until the automata are built
    QString m_decoded;           // a line that is not all ASCII, decoded
    FoundItems m_found;
    // With match case or whole word: every item as compared, and the items kept of a line.
    std::vector<LiteralNeedle> m_exact;
    std::vector<qsizetype> m_kept;
    QString m_exactLine;  // a line of bytes decoded for the second test
};

}  // namespace tallowin
