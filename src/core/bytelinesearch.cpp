/*
 * Finds the lines of a block of bytes (UTF-8, with Windows-1252 for invalid bytes) that hold a
 * search text, without decoding every line. The constructor picks a Kind from the folded text:
 * never, every non-empty line, decode every line, or search bytes for the text's longest ASCII
 * run. For the byte search, findCandidate scans with AVX2 or SSE2 for the pattern's first and last
 * bytes (ORed with case bits) and for the start of any non-ASCII UTF-8 form that folds onto a
 * pattern letter. It hands over to a line-by-line two-way search when checking candidates costs
 * more than the scan. nextMatchingLine turns each candidate into its line and settles it in bytes
 * when it can, otherwise by decoding that line.
 */
#include "core/bytelinesearch.h"

#include <cstring>

#include "core/casefold.h"
#include "core/textdecoding.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tallowin {

namespace {

inline bool IsLineEnd(unsigned char byte) {
    return byte == '\n' || byte == '\r';
}

inline bool IsAsciiLetter(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

// AppendUtf8 answers the end of what it wrote, so the difference is the form's length in bytes (1
// to 4).
QByteArray Utf8Form(char32_t codePoint) {
    unsigned char bytes[4];
    return QByteArray(reinterpret_cast<const char*>(bytes), AppendUtf8(bytes, codePoint) - bytes);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Asked once and kept in a function-local static, so the CPU check is not repeated on every
// search.
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// What the vector scan looks for: two probe bytes of the pattern (ORed with their case bits)
// and the first two bytes of each foreign form.
struct ScanProbes {
    unsigned char firstByte;
    unsigned char firstBits;
    unsigned char secondByte;
    unsigned char secondBits;
    // Offsets into the pattern of the two probe bytes; a candidate at i loads its probes from i +
    // firstProbe and i + secondProbe.
    qsizetype firstProbe;
    qsizetype secondProbe;
    const QByteArray* forms;
    size_t formCount;
};

// Thirty-two positions at a time from i while the loads stay inside the data; `accept` says
// whether a candidate is one. Leaves i where it stopped; gives the candidate accepted, or -1.
template <typename Accept>
__attribute__((target("avx2"))) qsizetype ScanAvx2(const unsigned char* data, qsizetype& i,
                                                   qsizetype size, const ScanProbes& probes,
                                                   Accept& accept) {
    // Each probe byte and its case bits are spread over all 32 lanes; a lane hits when (data |
    // bits) == byte, so with bits 0x20 'A' (0x41) becomes 0x61 and meets 'a'.
    const __m256i firstByte = _mm256_set1_epi8(char(probes.firstByte));
    const __m256i firstBits = _mm256_set1_epi8(char(probes.firstBits));
    const __m256i secondByte = _mm256_set1_epi8(char(probes.secondByte));
    const __m256i secondBits = _mm256_set1_epi8(char(probes.secondBits));
    __m256i formLead[4];
    __m256i formSecond[4];
    // At most four forms have registers here; the constructor sends searches with more than
    // kMostForeignForms forms to decoding instead.
    const size_t forms = qMin<size_t>(probes.formCount, 4);
    for (size_t f = 0; f < forms; ++f) {
        formLead[f] = _mm256_set1_epi8(probes.forms[f][0]);
        formSecond[f] = _mm256_set1_epi8(probes.forms[f][1]);
    }
    // At least 1 because the form test also loads from i + 1, even for a one-byte pattern whose
    // second probe is 0.
    const qsizetype reach = qMax<qsizetype>(probes.secondProbe, 1);
    // The loads reach up to i + reach + 31, so this stays inside the data: with size 100 and reach
    // 1, i takes 0, 32 and 64, and positions from 96 on are left to the caller.
    for (; i + reach + 32 <= size; i += 32) {
        const __m256i first =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + probes.firstProbe));
        const __m256i second =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + probes.secondProbe));
        __m256i hits =
            _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(first, firstBits), firstByte),
                             _mm256_cmpeq_epi8(_mm256_or_si256(second, secondBits), secondByte));
        // A form's first two bytes in a row make a candidate too, as the decoded line may match
        // there.
        if (forms != 0) {
            const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
            const __m256i after =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 1));
            for (size_t f = 0; f < forms; ++f) {
                hits = _mm256_or_si256(hits,
                                       _mm256_and_si256(_mm256_cmpeq_epi8(here, formLead[f]),
                                                        _mm256_cmpeq_epi8(after, formSecond[f])));
            }
        }
        // One bit per position; the lowest set bit is the earliest candidate, and mask &= mask - 1
        // clears it so the others are tried in order.
        unsigned mask = unsigned(_mm256_movemask_epi8(hits));
        while (mask != 0) {
            const qsizetype candidate = i + __builtin_ctz(mask);
            if (accept(candidate)) {
                return candidate;
            }
            mask &= mask - 1;
        }
    }
    return -1;
}
#endif

}  // namespace

// ASCII is itself, a valid UTF-8 sequence gives its code point and length, and any other byte
// stands alone as its Windows-1252 character, with length 1.
char32_t DecodeCharacterAt(const unsigned char* p, qsizetype left, int& length) {
    if (p[0] < 0x80) {
        length = 1;
        return p[0];
    }
    char32_t codePoint = 0;
    length = ValidUtf8Length(p, left, codePoint);
    if (length == 0) {
        length = 1;
        return Windows1252ToUnicode(p[0]);
    }
    return codePoint;
}

ByteLineSearch::ByteLineSearch(QStringView searchText, bool matchCase, bool wholeWord)
    : m_needle(searchText, matchCase, wholeWord), m_matchCase(matchCase) {
    const QString& folded = m_needle.compared();
    // A line never holds a line end, so no line can match.
    if (folded.contains(u'\n') || folded.contains(u'\r')) {
        m_kind = Kind::Never;
        return;
    }
    // The empty text is in every line; empty lines are still skipped, as nextMatchingLine requires
    // end > start for every Kind.
    if (folded.isEmpty()) {
        // As a whole word, the empty text stands only between two characters that are not
        // word characters: the line decides.
        m_kind = wholeWord ? Kind::DecodeEveryLine : Kind::EveryNonEmptyLine;
        return;
    }
    // The longest run of ASCII units: all of the text when it is ASCII.
    qsizetype bestStart = 0;
    qsizetype bestLength = 0;
    for (qsizetype i = 0; i < folded.size();) {
        if (folded.at(i).unicode() >= 128) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < folded.size() && folded.at(j).unicode() < 128) {
            ++j;
        }
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }
    // No ASCII at all: nothing can be searched in bytes, so every line is decoded.
    if (bestLength == 0) {
        m_kind = Kind::DecodeEveryLine;
        return;
    }
    // Only an all-ASCII text, not as a whole word, is settled by a byte hit; a shorter run, e.g.
    // folded "naïve" giving the run "na" (the first of two runs of length 2, as only a longer one
    // replaces it), only finds lines to decode.
    m_kind = bestLength == folded.size() && !wholeWord ? Kind::AsciiHitIsMatch
                                                       : Kind::AsciiHitIsCandidate;
    // Whole-word tests stay in bytes only when the pattern is the whole text, so its ends are the
    // text's ends.
    m_wordTestInBytes = bestLength == folded.size() && wholeWord;
    for (qsizetype i = bestStart; i < bestStart + bestLength; ++i) {
        const char16_t unit = folded.at(i).unicode();
        m_pattern += char(unit);
        // Bit 0x20 is ORed into the data byte only for letters when case is ignored; other bytes
        // must equal the pattern exactly.
        m_caseBits += char(IsAsciiLetter(unit) && !matchCase ? 0x20 : 0);
    }
    m_firstProbe = 0;
    // The first and last bytes are the probes, so both ends of a candidate must fit.
    m_secondProbe = m_pattern.size() - 1;
    m_twoWay = TwoWaySearch(m_pattern.size(), [pattern = m_pattern.constData()](qsizetype k) {
        return static_cast<unsigned char>(pattern[k]);
    });
    // When case is ignored, a non-ASCII character folding onto a letter of the pattern may match
    // where the bytes do not; its UTF-8 form is searched too.
    for (const FoldingOntoAscii& entry : NonAsciiFoldingOntoAscii()) {
        if (!matchCase && m_pattern.contains(char(entry.folded))) {
            m_foreignForms.push_back(Utf8Form(entry.codePoint));
        }
    }
    if (m_foreignForms.size() > kMostForeignForms) {
        m_kind = Kind::DecodeEveryLine;  // more than the vector scan looks for at once
    }
}

bool ByteLineSearch::formStartsAt(const unsigned char* data, qsizetype at, qsizetype size) const {
    // Every form is two bytes or more and starts with a lead byte, which no other sequence
    // holds, so a whole form found is that character.
    for (const QByteArray& form : m_foreignForms) {
        if (size - at >= form.size() &&
            std::memcmp(data + at, form.constData(), size_t(form.size())) == 0) {
            return true;
        }
    }
    return false;
}

qsizetype ByteLineSearch::findCandidateLinearly(const unsigned char* data, qsizetype from,
                                                qsizetype size, bool& isHit) const {
    const auto* pattern = reinterpret_cast<const unsigned char*>(m_pattern.constData());
    auto patternAt = [pattern](qsizetype k) { return pattern[k]; };
    // The pattern is folded ASCII: a byte matches it as its ASCII lower case, or as itself when
    // case is matched.
    const unsigned char caseless = m_matchCase ? 0 : 0xFF;
    // With case ignored, each byte is compared in its ASCII lower case, which the folded pattern
    // uses.
    auto textAt = [data, caseless](qsizetype j) {
        return caseless != 0 ? FoldAscii(data[j]) : data[j];
    };
    // Line by line, as the pattern never spans a line end: the first form of a line, then the
    // first hit before it (a hit is ASCII, so it never overlaps a form).
    for (qsizetype start = from; start < size;) {
        qsizetype end = start;
        qsizetype form = -1;
        // The whole line is walked to find its end, but only the first form (a lead byte of 0xC0
        // or more) is kept.
        for (; end < size && !IsLineEnd(data[end]); ++end) {
            if (form < 0 && data[end] >= 0xC0 && !m_foreignForms.empty() &&
                formStartsAt(data, end, size)) {
                form = end;
            }
        }
        // The two-way search is bounded by the form or the line end, so a hit must lie wholly
        // before either.
        const qsizetype hit = m_twoWay.find(patternAt, textAt, start, form >= 0 ? form : end);
        if (hit >= 0) {
            isHit = true;
            return hit;
        }
        if (form >= 0) {
            isHit = false;
            return form;
        }
        // Past the line end; a CR LF pair costs one empty pass over the LF.
        start = end + 1;
    }
    return -1;
}

qsizetype ByteLineSearch::findCandidate(const unsigned char* data, qsizetype from, qsizetype size,
                                        bool& isHit) const {
    const auto* pattern = reinterpret_cast<const unsigned char*>(m_pattern.constData());
    const auto* caseBits = reinterpret_cast<const unsigned char*>(m_caseBits.constData());
    const qsizetype n = m_pattern.size();
    // Positions after lastStart cannot hold the whole pattern; hitAt rejects them, though they may
    // still start a form.
    const qsizetype lastStart = size - n;
    // The bytes compared in checking candidates: once they outgrow the bytes passed over, the
    // linear search goes on from the candidate (handOver).
    qsizetype checked = 0;
    // Set when CheckingOutgrowsScan, given the bytes compared so far and the distance scanned from
    // `from`, says checking costs too much; the linear search then goes on from that candidate.
    qsizetype handOver = -1;
    auto hitAt = [&](qsizetype at) {
        if (at > lastStart) {
            return false;
        }
        // A failed comparison counts k + 1 bytes toward checked; a full match ends the search, so
        // it is not counted.
        for (qsizetype k = 0; k < n; ++k) {
            if ((data[at + k] | caseBits[k]) != pattern[k]) {
                checked += k + 1;
                return false;
            }
        }
        return true;
    };
    auto accept = [&](qsizetype candidate) {
        if (hitAt(candidate)) {
            isHit = true;
            return true;
        }
        // A lead byte of 0xC0 or more is needed before any form is compared.
        if (!m_foreignForms.empty() && data[candidate] >= 0xC0 &&
            formStartsAt(data, candidate, size)) {
            isHit = false;
            return true;
        }
        if (CheckingOutgrowsScan(checked, candidate - from)) {
            handOver = candidate;
            return true;
        }
        return false;
    };
    qsizetype i = from;
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasAvx2()) {
        const ScanProbes probes{pattern[m_firstProbe],  caseBits[m_firstProbe],
                                pattern[m_secondProbe], caseBits[m_secondProbe],
                                m_firstProbe,           m_secondProbe,
                                m_foreignForms.data(),  m_foreignForms.size()};
        const qsizetype found = ScanAvx2(data, i, size, probes, accept);
        // handOver is looked at first, since accept also answers true for the candidate it hands
        // over at.
        if (handOver >= 0) {
            return findCandidateLinearly(data, handOver, size, isHit);
        }
        if (found >= 0) {
            return found;
        }
    }
#endif
#ifdef __SSE2__
    // Sixteen positions at a time: the two probe bytes of the pattern in either case, and the
    // first two bytes of each form, in one pass.
    const __m128i firstByte = _mm_set1_epi8(char(pattern[m_firstProbe]));
    const __m128i firstBits = _mm_set1_epi8(char(caseBits[m_firstProbe]));
    const __m128i secondByte = _mm_set1_epi8(char(pattern[m_secondProbe]));
    const __m128i secondBits = _mm_set1_epi8(char(caseBits[m_secondProbe]));
    const size_t forms = m_foreignForms.size();
    __m128i formLead[kMostForeignForms];
    __m128i formSecond[kMostForeignForms];
    for (size_t f = 0; f < forms; ++f) {
        formLead[f] = _mm_set1_epi8(m_foreignForms[f][0]);
        formSecond[f] = _mm_set1_epi8(m_foreignForms[f][1]);
    }
    // The SSE2 scan resumes at i, where an AVX2 scan stopped, with the same bounds rule over
    // sixteen positions.
    const qsizetype reach = qMax<qsizetype>(m_secondProbe, 1);
    for (; i + reach + 16 <= size; i += 16) {
        const __m128i first =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + m_firstProbe));
        const __m128i second =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + m_secondProbe));
        __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(first, firstBits), firstByte),
                                     _mm_cmpeq_epi8(_mm_or_si128(second, secondBits), secondByte));
        if (forms != 0) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
            for (size_t f = 0; f < forms; ++f) {
                hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(here, formLead[f]),
                                                        _mm_cmpeq_epi8(after, formSecond[f])));
            }
        }
        unsigned mask = unsigned(_mm_movemask_epi8(hits));
        while (mask != 0) {
            const qsizetype candidate = i + __builtin_ctz(mask);
            if (accept(candidate)) {
                return handOver >= 0 ? findCandidateLinearly(data, handOver, size, isHit)
                                     : candidate;
            }
            mask &= mask - 1;
        }
    }
#endif
    // The last positions, where a vector load would pass the end of the data, are tried one at a
    // time.
    for (; i < size; ++i) {
        if (accept(i)) {
            return handOver >= 0 ? findCandidateLinearly(data, handOver, size, isHit) : i;
        }
    }
    return -1;
}

bool ByteLineSearch::decodedLineMatches(QByteArrayView block, const ByteLine& line) const {
    // The line is decoded by itself, without its line end, and searched for the needle as given.
    return m_needle.occursIn(DecodeSystemCodePage(block.sliced(line.start, line.end - line.start)));
}

bool ByteLineSearch::nextMatchingLine(QByteArrayView block, qsizetype from, ByteLine& line) const {
    const qsizetype size = block.size();
    const auto* data = reinterpret_cast<const unsigned char*>(block.data());
    switch (m_kind) {
        case Kind::Never:
            return false;
        case Kind::EveryNonEmptyLine:
        case Kind::DecodeEveryLine:
            for (qsizetype pos = from; pos < size;) {
                const ByteLine candidate = LineStartingAt(block, pos);
                // The empty text matches every non-empty line as it is; otherwise each non-empty
                // line is decoded and searched.
                if (candidate.end > candidate.start &&
                    (m_kind == Kind::EveryNonEmptyLine || decodedLineMatches(block, candidate))) {
                    line = candidate;
                    return true;
                }
                pos = candidate.next;
            }
            return false;
        case Kind::AsciiHitIsMatch:
        case Kind::AsciiHitIsCandidate:
            break;
    }
    // Where the line of the next candidate starts at the latest: a hit that does not stand as a
    // whole word sends the search on inside its line.
    qsizetype floor = from;
    // Each candidate from findCandidate is judged; a rejected one moves pos on, so the loop ends.
    for (qsizetype pos = from; pos < size;) {
        bool isHit = false;
        const qsizetype at = findCandidate(data, pos, size, isHit);
        if (at < 0) {
            return false;
        }
        // floor bounds how far back LineAround looks for the start of the candidate's line.
        const ByteLine candidate = LineAround(block, floor, at);
        // Here a byte hit is the whole text, so its line matches without decoding; a form still
        // goes to decoding below.
        if (isHit && m_kind == Kind::AsciiHitIsMatch) {
            line = candidate;
            return true;
        }
        if (isHit && m_wordTestInBytes) {
            const WordTest test = wholeWordInBytes(data, candidate, at);
            if (test == WordTest::Whole) {
                line = candidate;
                return true;
            }
            // The hit sits inside a word, but the same line may hold the text again as a whole
            // word, so the search goes on from the next byte with the line's start kept as floor.
            if (test == WordTest::InsideAWord) {
                pos = at + 1;
                floor = candidate.start;
                continue;
            }
        }
        // A form, an Unknown word test, or a hit on only part of the text is settled by the
        // decoded line.
        if (decodedLineMatches(block, candidate)) {
            line = candidate;
            return true;
        }
        // A line that did not match in decoding is done with: the search goes on at the next line.
        pos = candidate.next;
        floor = pos;
    }
    return false;
}

ByteLineSearch::WordTest ByteLineSearch::wholeWordInBytes(const unsigned char* data,
                                                          const ByteLine& line,
                                                          qsizetype at) const {
    char32_t codePoint = 0;
    if (at > line.start) {
        // The character before: a byte below 0x80, or a whole sequence ending just before.
        if (data[at - 1] < 0x80) {
            codePoint = data[at - 1];
        } else {
            // Walks back over at most three continuation bytes, not past the line's start, to the
            // lead byte of the sequence.
            qsizetype lead = at - 1;
            while (lead > line.start && at - lead < 4 && (data[lead] & 0xC0) == 0x80) {
                --lead;
            }
            // The sequence must be valid and end exactly at the hit; otherwise the byte before
            // would decode as Windows-1252, which is left to decoding.
            if (ValidUtf8Length(data + lead, at - lead, codePoint) != at - lead) {
                return WordTest::Unknown;
            }
        }
        if (IsWordCharacter(codePoint)) {
            return WordTest::InsideAWord;
        }
    }
    // The byte after the pattern; a hit running to the line's end has nothing after it and is
    // whole on that side.
    const qsizetype end = at + m_pattern.size();
    if (end < line.end) {
        if (data[end] < 0x80) {
            codePoint = data[end];
        } else if (ValidUtf8Length(data + end, line.end - end, codePoint) == 0) {
            return WordTest::Unknown;
        }
        if (IsWordCharacter(codePoint)) {
            return WordTest::InsideAWord;
        }
    }
    return WordTest::Whole;
}

}  // namespace tallowin
