#include "core/lines.h"

#ifdef __SSE2__
#include <emmintrin.h>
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

template <typename Unit>
qsizetype CountLineEndsIn(const Unit* data, qsizetype size) {
    qsizetype ends = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == Unit('\n')) {
            ++ends;
        } else if (data[i] == Unit('\r') && (i + 1 == size || data[i + 1] != Unit('\n'))) {
            ++ends;
        }
    }
    return ends;
}

}  // namespace

qsizetype CountLineEnds(QByteArrayView block) {
    return CountLineEndsIn(block.data(), block.size());
}

qsizetype CountLineEnds(QStringView block) {
    return CountLineEndsIn(block.utf16(), block.size());
}

ByteLine LineStartingAt(QByteArrayView block, qsizetype start) {
    const char* data = block.data();
    const qsizetype size = block.size();
    const qsizetype end = FindByteLineBreak(data, start, size);
    qsizetype next = end;
    if (end < size) {
        next = end + 1;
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
    for (qsizetype i = FindTextLineBreak(data, 0, size); i < size;
         i = FindTextLineBreak(data, i + 1, size)) {
        const char16_t c = data[i];
        spans.push_back({start, i - start});
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < size || spans.empty()) {
        spans.push_back({start, size - start});
    }
    return spans;
}

}  // namespace tallowin
