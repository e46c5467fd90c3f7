/*
 * Turns file bytes into UTF-16 QStrings. A byte-order mark selects the UTF-32 or UTF-16 decoder;
 * otherwise the bytes are read as UTF-8, and any byte outside a valid sequence falls back to
 * Windows-1252. Each decoder writes into room sized beforehand from the byte count and answers the
 * units written, so callers truncate to that count. AppendDecoded does the same at the end of an
 * existing string. Helpers for validating UTF-8 sequences and writing code points in UTF-8 or
 * UTF-16 are exposed for other callers.
 */
#include "core/textdecoding.h"

#include <simdjson.h>

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tallowin {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Indexed by byte - 0x80, for bytes 0x80 to 0x9F only.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A head shorter than the mark never matches.
bool StartsWith(QByteArrayView head, std::initializer_list<unsigned char> mark) {
    if (head.size() < qsizetype(mark.size())) {
        return false;
    }
    qsizetype i = 0;
    for (unsigned char byte : mark) {
        if (static_cast<unsigned char>(head[i++]) != byte) {
            return false;
        }
    }
    return true;
}

// The caller passes a code point up to U+10FFFF that is not a surrogate. For U+1F600: minus
// 0x10000 gives 0xF600, its upper ten bits 0x3D give 0xD83D, and its lower ten bits 0x200 give
// 0xDE00.
char16_t* AppendCodePoint(char16_t* out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        *out++ = char16_t(codePoint);
    } else {
        codePoint -= 0x10000;
        *out++ = char16_t(0xD800 + (codePoint >> 10));
        *out++ = char16_t(0xDC00 + (codePoint & 0x3FF));
    }
    return out;
}

}  // namespace

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// Answers 0 for leads 0x80 to 0xC1 and 0xF5 and above, and for any sequence cut short by `left`.
// For E2 82 AC: (0x2 << 12) | (0x02 << 6) | 0x2C gives 0x20AC, with length 3.
int ValidUtf8Length(const unsigned char* p, qsizetype left, char32_t& codePoint) {
    const unsigned char lead = p[0];
    // Starting at 0xC2 excludes the overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left >= 2 && IsContinuation(p[1])) {
            codePoint = (char32_t(lead & 0x1F) << 6) | (p[1] & 0x3F);
            return 2;
        }
        return 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !IsContinuation(p[1]) || !IsContinuation(p[2])) {
            return 0;
        }
        if ((lead == 0xE0 && p[1] < 0xA0) || (lead == 0xED && p[1] >= 0xA0)) {
            return 0;  // overlong form or a surrogate
        }
        codePoint = (char32_t(lead & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3])) {
            return 0;
        }
        if ((lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] >= 0x90)) {
            return 0;  // overlong form or beyond U+10FFFF
        }
        codePoint = (char32_t(lead & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                    (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        return 4;
    }
    return 0;
}

// The caller leaves room for four bytes; the code point is not checked here.
unsigned char* AppendUtf8(unsigned char* out, char32_t codePoint) {
    if (codePoint < 0x80) {
        *out++ = static_cast<unsigned char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// Bytes outside 0x80 to 0x9F equal their own code point.
char16_t Windows1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        return kWindows1252High[byte - 0x80];
    }
    return byte;
}

// The four-byte UTF-32LE mark is tested before the UTF-16LE mark it begins with, or it would read
// as UTF-16LE. With no mark, the default answers SystemCodePage with length 0.
ByteOrderMark DetectByteOrderMark(QByteArrayView head) {
    if (StartsWith(head, {0xFF, 0xFE, 0x00, 0x00})) {
        return {TextEncoding::Utf32LE, 4};
    }
    if (StartsWith(head, {0x00, 0x00, 0xFE, 0xFF})) {
        return {TextEncoding::Utf32BE, 4};
    }
    if (StartsWith(head, {0xEF, 0xBB, 0xBF})) {
        return {TextEncoding::Utf8, 3};
    }
    if (StartsWith(head, {0xFF, 0xFE})) {
        return {TextEncoding::Utf16LE, 2};
    }
    if (StartsWith(head, {0xFE, 0xFF})) {
        return {TextEncoding::Utf16BE, 2};
    }
    return {};
}

namespace {

// Every byte gives at most one UTF-16 unit (a 4-byte sequence gives two), so the output never
// outgrows the input: `out` has room for bytes.size() units. Answers the units written.
qsizetype DecodeSystemCodePageTo(QByteArrayView bytes, char16_t* const begin) {
    // The stores below stay inside the room because `out` never gets ahead of the bytes consumed,
    // and at least 16 bytes remain.
    char16_t* out = begin;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
#ifdef __SSE2__
        // ASCII runs sixteen bytes at a time, widened to UTF-16 units; a run that ends inside
        // the sixteen is widened whole too, and only its ASCII part is kept.
        while (end - p >= 16) {
            const __m128i bytes16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes16, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes16, zero));
            const int mask = _mm_movemask_epi8(bytes16);
            if (mask != 0) {
                // The lowest set bit of the mask marks the first non-ASCII byte. A mask of
                // 0b100000 keeps 5 units; the 8-byte loop then stops at once and the byte goes to
                // the slow path.
                const int ascii = __builtin_ctz(unsigned(mask));
                out += ascii;
                p += ascii;
                break;
            }
            out += 16;
            p += 16;
        }
#endif
        // ASCII runs eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // A set high bit in any of the eight bytes ends the fast run.
            if (word & 0x8080808080808080ULL) {
                break;
            }
            for (int k = 0; k < 8; ++k) {
                out[k] = p[k];
            }
            out += 8;
            p += 8;
        }
        if (p >= end) {
            break;
        }
        if (*p < 0x80) {
            *out++ = *p++;
            continue;
        }
        char32_t codePoint = 0;
        const int length = ValidUtf8Length(p, end - p, codePoint);
        // Only the lead byte is taken as Windows-1252, and decoding resumes at the next byte, so
        // any valid text after a stray byte still decodes.
        if (length == 0) {
            *out++ = Windows1252ToUnicode(*p++);
        } else {
            out = AppendCodePoint(out, codePoint);
            p += length;
        }
    }
    return out - begin;
}

}  // namespace

QString DecodeSystemCodePage(QByteArrayView bytes) {
    // bytes.size() units is the most the decoder can write.
    QString text(bytes.size(), Qt::Uninitialized);
    text.truncate(DecodeSystemCodePageTo(bytes, reinterpret_cast<char16_t*>(text.data())));
    return text;
}

bool IsValidUtf8(QByteArrayView bytes) {
    // The same rules as ValidUtf8Length (no overlong forms, no surrogates, nothing beyond
    // U+10FFFF), checked 32 or 64 bytes at a time.
    return simdjson::validate_utf8(bytes.data(), size_t(bytes.size()));
}

namespace {

// `out` has room for (bytes.size() + 1) / 2 units; answers the units written.
qsizetype DecodeUtf16To(QByteArrayView bytes, bool bigEndian, char16_t* out) {
    // A first pass assembles the units and a second replaces lone surrogates. D800 followed by
    // 0041 gives FFFD 0041; D800 DC00 stays as a pair; a lone DC00 becomes FFFD.
    const qsizetype units = bytes.size() / 2;
    const bool oddByte = bytes.size() % 2 != 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i, p += 2) {
        out[i] = bigEndian ? char16_t((p[0] << 8) | p[1]) : char16_t(p[0] | (p[1] << 8));
    }
    // Surrogates must come in pairs; a lone one is an invalid unit.
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = out[i];
        if (unit < 0xD800 || unit > 0xDFFF) {
            continue;
        }
        if (unit <= 0xDBFF && i + 1 < units && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) {
            ++i;
        } else {
            out[i] = kReplacement;
        }
    }
    // A trailing odd byte becomes one replacement unit.
    if (oddByte) {
        out[units] = kReplacement;
    }
    return units + (oddByte ? 1 : 0);
}

}  // namespace

QString DecodeUtf16(QByteArrayView bytes, bool bigEndian) {
    // (n + 1) / 2 equals the units written, for example 5 bytes giving 2 units plus 1, so no
    // truncation is needed.
    QString text((bytes.size() + 1) / 2, Qt::Uninitialized);
    DecodeUtf16To(bytes, bigEndian, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

namespace {

// `out` has room for bytes.size() / 2 + 1 units; answers the units written.
qsizetype DecodeUtf32To(QByteArrayView bytes, bool bigEndian, char16_t* const begin) {
    // Each four bytes give at most two units, plus one for a partial tail. For 10 bytes that is 2
    // × 2 + 1 = 5, within 10 / 2 + 1 = 6.
    const qsizetype units = bytes.size() / 4;
    const bool partial = bytes.size() % 4 != 0;
    char16_t* out = begin;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i, p += 4) {
        const char32_t codePoint =
            bigEndian
                ? (char32_t(p[0]) << 24) | (char32_t(p[1]) << 16) | (char32_t(p[2]) << 8) | p[3]
                : (char32_t(p[3]) << 24) | (char32_t(p[2]) << 16) | (char32_t(p[1]) << 8) | p[0];
        // Values beyond U+10FFFF and surrogate values become U+FFFD.
        const bool valid = codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
        out = AppendCodePoint(out, valid ? codePoint : kReplacement);
    }
    if (partial) {
        *out++ = kReplacement;
    }
    return out - begin;
}

}  // namespace

QString DecodeUtf32(QByteArrayView bytes, bool bigEndian) {
    QString text(bytes.size() / 2 + 1, Qt::Uninitialized);
    text.truncate(DecodeUtf32To(bytes, bigEndian, reinterpret_cast<char16_t*>(text.data())));
    return text;
}

void AppendDecoded(QString& into, QByteArrayView bytes, TextEncoding encoding) {
    const qsizetype old = into.size();
    // n / 2 + 1 covers the UTF-16 and UTF-32 bounds. UTF-8 needs n units, so it gets n more: 10
    // bytes grow the string by 16.
    into.resize(old + bytes.size() / 2 + 1 +
                (encoding == TextEncoding::Utf8 || encoding == TextEncoding::SystemCodePage
                     ? bytes.size()
                     : 0));
    char16_t* out = reinterpret_cast<char16_t*>(into.data()) + old;
    qsizetype written = 0;
    switch (encoding) {
        case TextEncoding::Utf32LE:
        case TextEncoding::Utf32BE:
            written = DecodeUtf32To(bytes, encoding == TextEncoding::Utf32BE, out);
            break;
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE:
            written = DecodeUtf16To(bytes, encoding == TextEncoding::Utf16BE, out);
            break;
        case TextEncoding::Utf8:
        case TextEncoding::SystemCodePage:
            written = DecodeSystemCodePageTo(bytes, out);
            break;
    }
    // Only what was written is kept.
    into.truncate(old + written);
}

QString DecodeText(QByteArrayView bytes) {
    // At most four bytes are examined, which is the longest mark; first() is clamped for shorter
    // input.
    const ByteOrderMark mark = DetectByteOrderMark(bytes.first(qMin<qsizetype>(4, bytes.size())));
    // Without a mark the length is 0, so nothing is skipped.
    const QByteArrayView body = bytes.sliced(mark.length);
    switch (mark.encoding) {
        case TextEncoding::Utf32LE:
            return DecodeUtf32(body, false);
        case TextEncoding::Utf32BE:
            return DecodeUtf32(body, true);
        case TextEncoding::Utf16LE:
            return DecodeUtf16(body, false);
        case TextEncoding::Utf16BE:
            return DecodeUtf16(body, true);
        case TextEncoding::Utf8:
        case TextEncoding::SystemCodePage:
            // A UTF-8 file with its mark reads like any other: invalid bytes are still kept.
            return DecodeSystemCodePage(body);
    }
    // Reached only by a value outside the enumerators.
    return {};
}

}  // namespace tallowin
