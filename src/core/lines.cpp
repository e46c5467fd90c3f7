/*
 * Finds, counts and splits lines ending in LF, CR LF or a lone CR, over raw bytes and over UTF-16
 * text. The searches scan 16 bytes at a time with SSE2 when built with it and finish one unit at a
 * time. CountLineEnds first runs an AVX2 pass chosen at run time, then SSE2, then a scalar tail,
 * each leaving its index where the next one picks up. LineStartingAt and LineAround turn a found
 * break into start, end and next, stepping over a CR LF pair as one line end, and SplitIntoLines
 * collects the spans of a whole text.
 */
#include "core/lines.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tallowin {

qsizetype FindByteLineBreak(const char* data, qsizetype from, qsizetype size) {
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (mask != 0) {
            // The lowest set mask bit is the first CR or LF in the block: a mask of 0x0010 means
            // byte i + 4.
            return i + __builtin_ctz(unsigned(mask));
        }
    }
#endif
    for (; i < size; ++i) {
        if (data[i] == '\n' || data[i] == '\r') {
            return i;
        }
    }
    return size;
}

qsizetype FindTextLineBreak(const char16_t* data, qsizetype from, qsizetype size) {
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    for (; i + 8 <= size; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr)));
        if (mask != 0) {
            // Each matching 16-bit unit sets two mask bits, so the bit index is halved: a CR in
            // unit 3 sets bits 6 and 7, ctz gives 6, and 6 / 2 = 3.
            return i + __builtin_ctz(unsigned(mask)) / 2;
        }
    }
#endif
    for (; i < size; ++i) {
        if (data[i] == u'\n' || data[i] == u'\r') {
            return i;
        }
    }
    return size;
}

namespace {

// Where the line holding `at` starts: just after the last CR or LF in [floor, at), or floor.
qsizetype FindByteLineStart(const unsigned char* data, qsizetype floor, qsizetype at) {
    qsizetype i = at;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    // Reads the 16 bytes just before i, only while they all lie at or above floor.
    for (; i - 16 >= floor; i -= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 16));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (mask != 0) {
            // The highest set bit is the last break in the block, and the line starts one past it:
            // with i = 32 and an LF at byte 20, the block 16..31 has bit 4 set, so 16 + 4 + 1 =
            // 21.
            return i - 16 + (31 - __builtin_clz(unsigned(mask))) + 1;
        }
    }
#endif
    // Covers what is left above floor, fewer than 16 bytes after the SSE2 loop or the whole range
    // without it.
    for (; i > floor; --i) {
        if (data[i - 1] == '\n' || data[i - 1] == '\r') {
            return i;
        }
    }
    return floor;
}

template <typename Unit>
qsizetype CountLineEndsIn(const Unit* data, qsizetype size) {
    qsizetype ends = 0;
    for (qsizetype i = 0; i < size; ++i) {
        // A CR followed by LF is not counted here; the LF after it is, so CR LF counts once. A CR
        // in the last unit counts as lone, whatever follows outside the block.
        const bool loneCr = data[i] == Unit('\r') && (i + 1 == size || data[i + 1] != Unit('\n'));
        if (data[i] == Unit('\n') || loneCr) {
            ++ends;
        }
    }
    return ends;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same count 32 bytes at a time, from `i` while the loads stay inside the data; leaves `i`
// where it stopped.
__attribute__((target("avx2"))) qsizetype CountLineEndsAvx2(const char* data, qsizetype size,
                                                            qsizetype& i) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i zero = _mm256_setzero_si256();
    __m256i sums = zero;
    // Each round also loads 32 bytes from i + 1, so 33 bytes must remain for that load to stay
    // inside the data.
    while (i + 33 <= size) {
        __m256i lanes = zero;
        // Subtracting an all-ones compare adds 1 to a byte lane, and a byte is either LF or CR, so
        // each lane grows by at most 1 per round; 255 rounds keep every lane at or below 255
        // before sad_epu8 sums them into 64-bit parts.
        for (int round = 0; round < 255 && i + 33 <= size; ++round, i += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
            const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 1));
            const __m256i lone =
                _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(bytes, cr));
            lanes = _mm256_sub_epi8(lanes, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, lf), lone));
        }
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(lanes, zero));
    }
    alignas(32) qint64 parts[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts), sums);
    return qsizetype(parts[0] + parts[1] + parts[2] + parts[3]);
}
#endif

}  // namespace

qsizetype CountLineEnds(QByteArrayView block) {
    const char* data = block.data();
    const qsizetype size = block.size();
    qsizetype ends = 0;
    qsizetype i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    // Tested once per process; later calls reuse the answer.
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2) {
        ends += CountLineEndsAvx2(data, size, i);
    }
#endif
#ifdef __SSE2__
    // Sixteen bytes at a time: every LF, and every CR whose next byte is not LF, counted in
    // byte lanes (a byte is one or the other, so 255 rounds fit) and summed every 255 rounds.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;
    // 17 bytes must remain because the second load reads 16 bytes from i + 1.
    while (i + 17 <= size) {
        __m128i lanes = zero;
        for (int round = 0; round < 255 && i + 17 <= size; ++round, i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
            const __m128i lone =
                _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(bytes, cr));
            lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), lone));
        }
        sums = _mm_add_epi64(sums, _mm_sad_epu8(lanes, zero));
    }
    // Adds the two 64-bit sums the SAD step left in the low and high halves.
    ends += qsizetype(_mm_cvtsi128_si64(sums)) +
            qsizetype(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
    // The scalar count finishes the bytes the vector loops left, including the last one, whose CR
    // it treats as lone.
    return ends + CountLineEndsIn(data + i, size - i);
}

qsizetype CountLineEnds(QStringView block) {
    return CountLineEndsIn(block.utf16(), block.size());
}

ByteLine LineAround(QByteArrayView block, qsizetype floor, qsizetype at) {
    const auto* data = reinterpret_cast<const unsigned char*>(block.data());
    // The search back starts at `at`, so a break at `at` itself ends the line found rather than
    // starting a new one.
    const qsizetype start = FindByteLineStart(data, floor, at);
    return LineStartingAt(block, start);
}

ByteLine LineStartingAt(QByteArrayView block, qsizetype start) {
    const char* data = block.data();
    const qsizetype size = block.size();
    const qsizetype end = FindByteLineBreak(data, start, size);
    qsizetype next = end;
    // With no line end before the block ends, next equals size, marking the last line.
    if (end < size) {
        next = end + 1;
        // A CR LF pair is one line end, so the next line starts after the LF.
        if (data[end] == '\r' && next < size && data[next] == '\n') {
            ++next;
        }
    }
    return {start, end, next};
}

ByteLine LineStartingAt(QStringView block, qsizetype start) {
    const char16_t* data = block.utf16();
    const qsizetype size = block.size();
    const qsizetype end = FindTextLineBreak(data, start, size);
    qsizetype next = end;
    if (end < size) {
        next = end + 1;
        if (data[end] == u'\r' && next < size && data[next] == u'\n') {
            ++next;
        }
    }
    return {start, end, next};
}

std::vector<LineSpan> SplitIntoLines(QStringView text) {
    std::vector<LineSpan> spans;
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    // About one line per 64 characters; a rough guess saves most regrowth.
    spans.reserve(size_t(size / 64 + 1));
    qsizetype start = 0;
    // Each search starts one past the previous line end, so a CR LF pair is skipped whole by the
    // step below.
    for (qsizetype i = FindTextLineBreak(data, 0, size); i < size;
         i = FindTextLineBreak(data, i + 1, size)) {
        const char16_t c = data[i];
        spans.push_back({start, i - start});
        // Moves i onto the LF of a CR LF pair so the next line starts after it.
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    // Text after the last line end becomes the final line; "a\n" gives only {0, 1}, and an empty
    // text gives one span {0, 0}.
    if (start < size || spans.empty()) {
        spans.push_back({start, size - start});
    }
    return spans;
}

}  // namespace tallowin
