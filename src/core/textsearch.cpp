/*
 * Finds a literal in UTF-16 text, either unit for unit or ignoring case by simple folding, and
 * optionally only where it stands as a whole word. LiteralNeedle sends each search to ExactNeedle
 * or FoldedNeedle, then tests each hit with IsWholeWordAt and searches again from the next
 * position when the hit lies inside a word. Each fast scan picks candidates by their end units,
 * using Qt's indexOf, an SSE2 scan of eight positions, or a scalar scan, and checks each candidate
 * unit by unit while counting the comparisons. Once CheckingOutgrowsScan reports that this
 * checking outgrows the text passed over, the prepared TwoWaySearch carries on after the last
 * candidate. Hay units are folded one at a time as they are compared.
 */
#include "core/textsearch.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/casefold.h"

namespace tallowin {

namespace {

// The first position from `from` to `last` whose unit may fold to `first`: for an ASCII
// `first`, either of its cases or any non-ASCII unit (a few fold to ASCII letters).
inline qsizetype NextCandidate(const char16_t* hay, qsizetype from, qsizetype last,
                               char16_t first) {
    // No cheap filter exists here for a first unit outside ASCII, so every position is a
    // candidate.
    if (first >= 128) {
        return from;
    }
    // The folded first unit is lowercase, so only a-z has a second case: 'k' gives 'K'. Digits and
    // punctuation get the same unit twice.
    const char16_t upper = (first >= 'a' && first <= 'z') ? char16_t(first - 32) : first;
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i lowerSet = _mm_set1_epi16(short(first));
    const __m128i upperSet = _mm_set1_epi16(short(upper));
    const __m128i asciiLimit = _mm_set1_epi16(0x7F);
    // The eight units loaded must all be candidate positions, no later than `last`. With last =
    // 20, the blocks start at 0 and 8, and positions 16 to 20 go to the scalar loop.
    for (; i + 8 <= last + 1; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
        // Units above 0x7F, compared unsigned by saturating subtraction.
        const __m128i wide = _mm_subs_epu16(units, asciiLimit);
        // Saturating subtraction leaves zero exactly for units up to 0x7F. The zero test XORed
        // with all ones therefore marks every unit from 128 up, alongside both cases of `first`.
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(units, lowerSet), _mm_cmpeq_epi16(units, upperSet)),
            _mm_xor_si128(_mm_cmpeq_epi16(wide, _mm_setzero_si128()), _mm_set1_epi16(-1)));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) {
            // movemask yields two bits per 16-bit lane, so halving the trailing zero count gives
            // the lane: mask 0x0030 has 4 trailing zeros, which is lane 2.
            return i + __builtin_ctz(unsigned(mask)) / 2;
        }
    }
#endif
    for (; i <= last; ++i) {
        const char16_t unit = hay[i];
        if (unit == first || unit == upper || unit >= 128) {
            return i;
        }
    }
    // One past `last` means no candidate; the caller checks for i > last.
    return last + 1;
}

}  // namespace

namespace {

// The one unit outside ASCII that folds onto the ASCII unit `folded`, `folded` itself when
// there is none, or 0 when there are several (a vector scan then cannot name them all).
char16_t NonAsciiUnitFoldingOnto(char16_t folded) {
    char16_t extra = folded;
    for (const FoldingOntoAscii& entry : NonAsciiFoldingOntoAscii()) {
        if (entry.folded == folded) {
            // A second entry folding onto the same unit, or a code point that needs two UTF-16
            // units, cannot be tested by a single lane compare, so the result is 0.
            if (extra != folded || entry.codePoint > 0xFFFF) {
                return 0;
            }
            extra = char16_t(entry.codePoint);
        }
    }
    return extra;
}

}  // namespace

FoldedNeedle::FoldedNeedle(QStringView needle)
    : m_folded(FoldCase(needle)),
      m_twoWay(m_folded.size(), [units = m_folded.utf16()](qsizetype k) { return units[k]; }) {
    // The vector path needs both ends in ASCII, each with at most one non-ASCII unit folding onto
    // it; otherwise scalarIndexIn is used.
    if (!m_folded.isEmpty() && m_folded.front().unicode() < 128 &&
        m_folded.back().unicode() < 128) {
        m_firstExtra = NonAsciiUnitFoldingOnto(m_folded.front().unicode());
        m_lastExtra = NonAsciiUnitFoldingOnto(m_folded.back().unicode());
        m_asciiEnds = m_firstExtra != 0 && m_lastExtra != 0;
    }
}

qsizetype FoldedNeedle::matchLengthAt(QStringView haystack, qsizetype position) const {
    const char16_t* hay = haystack.utf16() + position;
    const char16_t* needle = reinterpret_cast<const char16_t*>(m_folded.utf16());
    for (qsizetype k = 0; k < m_folded.size(); ++k) {
        const char16_t u = hay[k];
        // ASCII units are folded through the table; other units go through FoldedUnitAt with their
        // index in the whole haystack.
        const char16_t f = u < 128 ? kAsciiLower[u] : FoldedUnitAt(haystack, position + k);
        if (f != needle[k]) {
            return k;
        }
    }
    return m_folded.size();
}

qsizetype FoldedNeedle::twoWayIndexIn(QStringView haystack, qsizetype from) const {
    const char16_t* needle = reinterpret_cast<const char16_t*>(m_folded.utf16());
    const char16_t* hay = haystack.utf16();
    return m_twoWay.find([needle](qsizetype at) { return needle[at]; },
                         [hay, haystack](qsizetype j) {
                             const char16_t u = hay[j];
                             return u < 128 ? kAsciiLower[u] : FoldedUnitAt(haystack, j);
                         },
                         from, haystack.size());
}

qsizetype FoldedNeedle::scalarIndexIn(QStringView haystack) const {
    const char16_t* hay = haystack.utf16();
    const char16_t first = m_folded.front().unicode();
    const qsizetype n = m_folded.size();
    // indexIn has already ensured 1 <= n <= haystack size, so `last` is not negative.
    const qsizetype last = haystack.size() - n;
    qsizetype checked = 0;
    for (qsizetype i = 0; i <= last; ++i) {
        i = NextCandidate(hay, i, last, first);
        if (i > last) {
            break;
        }
        const qsizetype matched = matchLengthAt(haystack, i);
        if (matched == n) {
            return i;
        }
        // A candidate that matched k units cost k + 1 comparisons. With i = 100, the handover
        // comes once more than 656 comparisons have been made.
        checked += matched + 1;
        if (CheckingOutgrowsScan(checked, i)) {
            return twoWayIndexIn(haystack, i + 1);
        }
    }
    return -1;
}

namespace {

#ifdef __SSE2__
// The hay units that fold to one ASCII folded unit: its two cases, and the unit outside ASCII
// that folds onto it, if any (U+0130 onto i, U+212A onto k).
struct FoldingSet {
    // When no non-ASCII unit folds onto `folded`, extraUnit equals it, so the third compare
    // repeats the first.
    FoldingSet(char16_t folded, char16_t extraUnit)
        : lower(_mm_set1_epi16(short(folded))),
          upper(_mm_set1_epi16(short(folded >= 'a' && folded <= 'z' ? folded - 32 : folded))),
          extra(_mm_set1_epi16(short(extraUnit))) {}

    __m128i hits(const char16_t* at) const {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(units, lower), _mm_cmpeq_epi16(units, upper)),
            _mm_cmpeq_epi16(units, extra));
    }

    __m128i lower;
    __m128i upper;
    __m128i extra;
};
#endif

}  // namespace

ExactNeedle::ExactNeedle(QStringView needle)
    : m_text(needle.toString()),
      m_twoWay(m_text.size(), [units = m_text.utf16()](qsizetype k) { return units[k]; }) {}

qsizetype ExactNeedle::indexIn(QStringView haystack, qsizetype from) const {
    const qsizetype n = m_text.size();
    // Up to five units Qt compares at most that many units a position, which stays linear.
    if (n <= 5) {
        return haystack.indexOf(m_text, from, Qt::CaseSensitive);
    }
    const qsizetype lastStart = haystack.size() - n;
    const char16_t* hay = haystack.utf16();
    const auto* needle = reinterpret_cast<const char16_t*>(m_text.utf16());
    const QChar first(needle[0]);
    const char16_t last = needle[n - 1];
    // Candidates by their first unit (Qt's vector scan) and their last; checked unit by unit
    // until the checking outgrows the text passed over, then the two-way search goes on.
    const QStringView starts = haystack.first(qMax<qsizetype>(lastStart + 1, 0));
    qsizetype checked = 0;
    for (qsizetype i = from; i <= lastStart;) {
        const qsizetype candidate = starts.indexOf(first, i);
        if (candidate < 0) {
            return -1;
        }
        // The last unit is tested before the middle ones. Unit 0 already matched through indexOf,
        // so the loop compares only units 1 to n - 2.
        if (hay[candidate + n - 1] == last) {
            qsizetype k = 1;
            while (k < n - 1 && hay[candidate + k] == needle[k]) {
                ++k;
            }
            if (k == n - 1) {
                return candidate;
            }
            checked += k + 1;
            // Units passed over are counted from `from`. The constant 256 in CheckingOutgrowsScan
            // allows for near misses early in the scan.
            if (CheckingOutgrowsScan(checked, candidate - from)) {
                return m_twoWay.find([needle](qsizetype at) { return needle[at]; },
                                     [hay](qsizetype j) { return hay[j]; }, candidate + 1,
                                     haystack.size());
            }
        }
        i = candidate + 1;
    }
    return -1;
}

qsizetype FoldedNeedle::indexIn(QStringView haystack) const {
    const qsizetype n = m_folded.size();
    const qsizetype h = haystack.size();
    // The empty haystack is tested before the empty needle, so an empty needle in an empty text
    // gives -1, as the header states.
    if (h == 0) {
        return -1;
    }
    if (n == 0) {
        return 0;
    }
    if (n > h) {
        return -1;
    }
#ifdef __SSE2__
    if (m_asciiEnds) {
        // Eight positions at a time: a candidate needs both its first and its last unit.
        const FoldingSet firstSet(m_folded.front().unicode(), m_firstExtra);
        const FoldingSet lastSet(m_folded.back().unicode(), m_lastExtra);
        const char16_t* hay = haystack.utf16();
        const qsizetype lastStart = h - n;
        // The units compared in checking candidates; once they outgrow the units passed over,
        // the two-way search takes over from the candidate after the last one checked.
        qsizetype checked = 0;
        qsizetype i = 0;
        // The last-unit load reads units i + n - 1 to i + n + 6. That stays below h exactly when i
        // + 8 <= h - n + 1, which is this bound.
        for (; i + 8 <= lastStart + 1; i += 8) {
            // A lane stays set only when its position's first unit and the unit n - 1 further on
            // may both fold to the needle's ends.
            unsigned mask = unsigned(_mm_movemask_epi8(
                _mm_and_si128(firstSet.hits(hay + i), lastSet.hits(hay + i + n - 1))));
            while (mask != 0) {
                const qsizetype candidate = i + __builtin_ctz(mask) / 2;
                const qsizetype matched = matchLengthAt(haystack, candidate);
                if (matched == n) {
                    return candidate;
                }
                checked += matched + 1;
                if (CheckingOutgrowsScan(checked, candidate)) {
                    return twoWayIndexIn(haystack, candidate + 1);
                }
                mask &= mask - 1;
                // Clearing the lowest set bit twice removes both bits of the lane just checked.
                mask &= mask - 1;  // each position owns two mask bits
            }
        }
        // Fewer than eight positions remain, and each is checked in full without the end-unit
        // filter.
        for (; i <= lastStart; ++i) {
            const qsizetype matched = matchLengthAt(haystack, i);
            if (matched == n) {
                return i;
            }
            checked += matched + 1;
            if (CheckingOutgrowsScan(checked, i)) {
                return twoWayIndexIn(haystack, i + 1);
            }
        }
        return -1;
    }
#endif
    return scalarIndexIn(haystack);
}

bool IsWordCharacter(char32_t codePoint) {
    // ASCII is decided directly; any other code point goes by its Unicode general category.
    if (codePoint < 128) {
        return (codePoint >= 'a' && codePoint <= 'z') || (codePoint >= 'A' && codePoint <= 'Z') ||
               (codePoint >= '0' && codePoint <= '9') || codePoint == '_';
    }
    switch (QChar::category(codePoint)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Punctuation_Connector:
            return true;
        default:
            return false;
    }
}

bool IsWholeWordAt(QStringView text, qsizetype position, qsizetype length) {
    if (position > 0) {
        char32_t before = text[position - 1].unicode();
        // A surrogate pair is joined so that a letter beyond the BMP counts as a word character. A
        // lone surrogate is tested as it is, and its category is not on the list.
        if (QChar::isLowSurrogate(before) && position > 1 && text[position - 2].isHighSurrogate()) {
            before = QChar::surrogateToUcs4(text[position - 2], text[position - 1]);
        }
        if (IsWordCharacter(before)) {
            return false;
        }
    }
    const qsizetype end = position + length;
    if (end < text.size()) {
        char32_t after = text[end].unicode();
        if (QChar::isHighSurrogate(after) && end + 1 < text.size() &&
            text[end + 1].isLowSurrogate()) {
            after = QChar::surrogateToUcs4(text[end], text[end + 1]);
        }
        if (IsWordCharacter(after)) {
            return false;
        }
    }
    return true;
}

LiteralNeedle::LiteralNeedle(QStringView needle, bool matchCase, bool wholeWord)
    : m_exact(needle), m_matchCase(matchCase), m_wholeWord(wholeWord) {
    if (!matchCase) {
        // m_folded is built only when case is ignored; with matchCase it stays empty and unused.
        m_folded = FoldedNeedle(needle);
    }
}

qsizetype LiteralNeedle::anyIndexIn(QStringView haystack, qsizetype from) const {
    // `from` may equal the size; only positions past the end are refused.
    if (haystack.isEmpty() || from > haystack.size()) {
        return -1;
    }
    if (m_matchCase) {
        return m_exact.indexIn(haystack, from);
    }
    // The folded search works on the slice, so its position is shifted back by `from`.
    const qsizetype found = m_folded.indexIn(haystack.sliced(from));
    return found < 0 ? -1 : from + found;
}

qsizetype LiteralNeedle::indexIn(QStringView haystack, qsizetype from) const {
    qsizetype at = anyIndexIn(haystack, from);
    if (!m_wholeWord) {
        return at;
    }
    const qsizetype length = m_exact.size();
    // Searching again from at + 1 lets a later occurrence that overlaps count. For the needle "ab"
    // in "xab ab", the hit at 1 follows 'x', a word character, so the search goes on and returns
    // 4.
    while (at >= 0 && !IsWholeWordAt(haystack, at, length)) {
        at = at + 1 <= haystack.size() ? anyIndexIn(haystack, at + 1) : -1;
    }
    return at;
}

}  // namespace tallowin
