#include "core/textmatcher.h"

#include "core/textdecoding.h"
#include "core/utf8text.h"

namespace tallowin {

namespace {

LineMatch MatchOf(RegexSearch::Outcome outcome) {
    switch (outcome) {
        case RegexSearch::Outcome::Match:
            return LineMatch::Yes;
        case RegexSearch::Outcome::TooMuchWork:
            return LineMatch::Undecided;
        case RegexSearch::Outcome::NoMatch:
            break;
    }
    return LineMatch::No;
}

}  // namespace

QString UnusableSearchText(const QString& text, const SearchOptions& options) {
    if (!options.regex) {
        return {};
    }
    const RegexSearch regex(text, RegexOptions{options.matchCase, options.wholeWord});
    return regex.isValid()
               ? QString()
               : QStringLiteral("The regular expression cannot be used: ") + regex.errorText();
}

TextMatcher::TextMatcher(QStringView text, SearchOptions options) : m_options(options) {
    if (options.regex) {
        m_regex = std::make_unique<RegexSearch>(text.toString(),
                                                RegexOptions{options.matchCase, options.wholeWord});
        if (!m_regex->requiredLiteral().isEmpty()) {
            m_candidates.emplace(m_regex->requiredLiteral(), options.matchCase, false);
        }
        return;
    }
    m_bytes.emplace(text, options.matchCase, options.wholeWord);
}

TextMatcher::~TextMatcher() = default;

LineMatch TextMatcher::matchUtf8(QByteArrayView utf8) const {
    return MatchOf(m_regex->matchLine(utf8));
}

LineMatch TextMatcher::matchLine(QStringView line) {
    if (m_regex == nullptr) {
        return m_bytes->needle().occursIn(line) ? LineMatch::Yes : LineMatch::No;
    }
    if (m_candidates && !m_candidates->needle().occursIn(line)) {
        return LineMatch::No;
    }
    EncodeByteForm(line, m_utf8);
    return matchUtf8(m_utf8);
}

LineMatch TextMatcher::matchLine(QByteArrayView line) {
    if (m_regex == nullptr || !IsValidUtf8(line)) {
        return matchLine(QStringView(DecodeSystemCodePage(line)));
    }
    return matchUtf8(line);
}

bool TextMatcher::searchesBytes() const {
    return m_regex != nullptr ? m_regex->isValid() : m_bytes->searchesBytes();
}

bool TextMatcher::nextMatchingLine(QByteArrayView block, qsizetype from, ByteLine& line,
                                   LineMatch& match) {
    if (m_regex != nullptr) {
        return nextRegexLine(block, from, line, match);
    }
    match = LineMatch::Yes;
    return m_bytes->nextMatchingLine(block, from, line);
}

bool TextMatcher::nextRegexLine(QByteArrayView block, qsizetype from, ByteLine& line,
                                LineMatch& match) {
    const qsizetype size = block.size();
    if (m_candidates) {
        // Only the lines that hold the literal every match holds are matched.
        for (qsizetype pos = from; pos < size;) {
            ByteLine candidate;
            if (!m_candidates->nextMatchingLine(block, pos, candidate)) {
                return false;
            }
            match = matchLine(block.sliced(candidate.start, candidate.end - candidate.start));
            if (match != LineMatch::No) {
                line = candidate;
                return true;
            }
            pos = candidate.next;
        }
        return false;
    }
    // A search through a block begins at its start; one that goes on in the same block keeps
    // what was learnt of it.
    if (from == 0 || block.data() != m_checkedBlock || size != m_checkedSize) {
        m_checkedBlock = block.data();
        m_checkedSize = size;
        m_blockValid = IsValidUtf8(block.sliced(from));
        // Where matches are dense, a search over the block stops at nearly every line anyway
        // and costs more than matching the lines one by one: the last block decides.
        m_linesOneByOne = m_matchesInBlock * kBytesPerMatchForBlockSearch > m_bytesOfBlock;
        m_matchesInBlock = 0;
        m_bytesOfBlock = size - from;
    }
    qsizetype pos = from;
    // Over the whole block while it is UTF-8 (a line with other bytes is decoded, which the
    // block's search cannot see), every start found a candidate its line decides.
    if (m_blockValid && m_regex->searchesBlocks() && !m_linesOneByOne) {
        while (pos < size) {
            qsizetype start = -1;
            qsizetype end = -1;
            const RegexSearch::Outcome found = m_regex->findInBlock(block, pos, start, end);
            if (found == RegexSearch::Outcome::NoMatch) {
                return false;
            }
            if (found == RegexSearch::Outcome::TooMuchWork) {
                break;  // the block's search took too much: each line gets its own budget
            }
            if (start >= size && (block.back() == '\n' || block.back() == '\r')) {
                return false;  // past the last line end there is no line
            }
            // A start on a line's end belongs to that line.
            if (start < size && block[start] == '\n' && start > pos && block[start - 1] == '\r') {
                --start;
            }
            const ByteLine candidate = LineAround(block, pos, start);
            // A match wholly inside the line is the line's own where nothing beyond it was
            // looked at; any other start is a candidate the line decides alone.
            match = end <= candidate.end && m_regex->blockMatchesInALineAreLineMatches()
                        ? LineMatch::Yes
                        : matchUtf8(block.sliced(candidate.start, candidate.end - candidate.start));
            if (match != LineMatch::No) {
                ++m_matchesInBlock;
                line = candidate;
                return true;
            }
            pos = candidate.next;
        }
    }
    for (; pos < size;) {
        const ByteLine candidate = LineStartingAt(block, pos);
        const QByteArrayView bytes = block.sliced(candidate.start, candidate.end - candidate.start);
        match = m_blockValid ? matchUtf8(bytes) : matchLine(bytes);
        if (match != LineMatch::No) {
            ++m_matchesInBlock;
            line = candidate;
            return true;
        }
        pos = candidate.next;
    }
    return false;
}

}  // namespace tallowin
