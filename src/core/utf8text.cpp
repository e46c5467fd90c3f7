/*
 * Converts between UTF-16 text and its byte form, and measures and checks byte forms. Encoding and
 * decoding both copy runs of eight ASCII units or bytes with one 64-bit test per run, then handle
 * one unit or one sequence at a time. DecodeTo relies on its caller giving room for one unit per
 * byte, which holds because only a four-byte sequence yields two units. DecodeByteForm and
 * DecodeByteFormInto share DecodeTo; the other functions stand alone.
 */
#include "core/utf8text.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>

namespace tallowin {

namespace {

constexpr std::uint64_t kHighBitOfEveryByte = 0x8080808080808080ULL;
constexpr std::uint64_t kNonAsciiBitsOfFourUnits = 0xFF80FF80FF80FF80ULL;

// A continuation byte has its top two bits set to 10.
bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Whether the 8 units at `s` are all ASCII.
bool EightAsciiUnits(const char16_t* s) {
    // Each 64-bit word holds four 16-bit units whatever the byte order, so OR-ing the two words
    // and masking tests all eight units for any bit from 0x80 up; memcpy avoids unaligned loads.
    // Reads 16 bytes, so the caller checks that eight units remain.
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + 4, 8);
    return ((a | b) & kNonAsciiBitsOfFourUnits) == 0;
}

bool EightAsciiBytes(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return (w & kHighBitOfEveryByte) == 0;
}

// Decodes one sequence of 2 to 4 bytes at `p`; answers how many bytes it took, 0 when the
// bytes there form none. Three-byte forms of surrogates are accepted (see the header).
int DecodeSequence(const unsigned char* p, const unsigned char* end, char32_t& c) {
    const unsigned char b = *p;
    const auto left = end - p;
    // The 0xC2 lower bound refuses overlong two-byte forms. Example: bytes C3 A9 give (0x03 << 6)
    // | 0x29 = 0xE9.
    if (b >= 0xC2 && b < 0xE0 && left >= 2 && IsContinuation(p[1])) {
        c = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (b >= 0xE0 && b < 0xF0 && left >= 3 && IsContinuation(p[1]) && IsContinuation(p[2])) {
        c = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        // Below 0x800 the form is overlong and is refused; values in the surrogate range pass, as
        // the byte form needs.
        return c >= 0x800 ? 3 : 0;
    }
    if (b >= 0xF0 && b < 0xF5 && left >= 4 && IsContinuation(p[1]) && IsContinuation(p[2]) &&
        IsContinuation(p[3])) {
        c = char32_t(b & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 |
            (p[3] & 0x3F);
        // Refuses overlong four-byte forms and values past U+10FFFF.
        return c >= 0x10000 && c <= 0x10FFFF ? 4 : 0;
    }
    return 0;
}

// Decodes `bytes` to `d`, which has room for bytes.size() units; answers the units written.
qsizetype DecodeTo(QByteArrayView bytes, char16_t* d) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    char16_t* const start = d;
    while (p < end) {
        while (end - p >= 8 && EightAsciiBytes(p)) {
            for (int k = 0; k < 8; ++k) {
                d[k] = p[k];
            }
            p += 8;
            d += 8;
        }
        if (p >= end) {
            break;
        }
        if (*p < 0x80) {
            *d++ = *p++;
            continue;
        }
        char32_t c = 0;
        const int taken = DecodeSequence(p, end, c);
        // A byte that starts no complete sequence, a stray continuation byte included, gives one
        // U+FFFD, and decoding resumes at the very next byte so later sequences are still read.
        if (taken == 0) {
            *d++ = u'\uFFFD';
            ++p;
        } else if (c >= 0x10000) {
            *d++ = QChar::highSurrogate(c);
            *d++ = QChar::lowSurrogate(c);
            p += taken;
        } else {
            *d++ = char16_t(c);
            p += taken;
        }
    }
    return d - start;
}

}  // namespace

ByteFormTraits EncodeByteForm(QStringView text, QByteArray& out) {
    const qsizetype n = text.size();
    // Three bytes per unit is the most needed: a single unit takes at most three bytes, a
    // surrogate pair four for two units. The excess is cut at the end.
    out.resize(n * 3);
    const char16_t* s = text.utf16();
    char* const start = out.data();
    char* d = start;
    ByteFormTraits traits;
    qsizetype i = 0;
    while (i < n) {
        while (i + 8 <= n && EightAsciiUnits(s + i)) {
            for (int k = 0; k < 8; ++k) {
                d[k] = char(s[i + k]);
            }
            d += 8;
            i += 8;
        }
        if (i >= n) {
            break;
        }
        const char16_t u = s[i++];
        if (u < 0x80) {
            *d++ = char(u);
            continue;
        }
        traits.ascii = false;
        // AppendUtf8 answers the position just after the bytes it wrote.
        if (QChar::isHighSurrogate(u) && i < n && QChar::isLowSurrogate(s[i])) {
            d = reinterpret_cast<char*>(
                AppendUtf8(reinterpret_cast<unsigned char*>(d), QChar::surrogateToUcs4(u, s[i++])));
            continue;
        }
        // Any surrogate reaching here is lone and is written as the three-byte form of its own
        // value.
        traits.loneSurrogates = traits.loneSurrogates || QChar::isSurrogate(u);
        d = reinterpret_cast<char*>(AppendUtf8(reinterpret_cast<unsigned char*>(d), u));
    }
    out.truncate(d - start);
    return traits;
}

QString TextOfUtf8(QByteArrayView utf8) {
    if (!utf8.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(utf8);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

QString DecodeByteForm(QByteArrayView bytes) {
    QString text;
    DecodeByteFormInto(bytes, text);
    return text;
}

QStringView DecodeByteFormInto(QByteArrayView bytes, QString& out) {
    // Sized to one unit per byte, the most DecodeTo writes, then cut to what it wrote.
    out.resize(bytes.size());
    out.truncate(DecodeTo(bytes, reinterpret_cast<char16_t*>(out.data())));
    return out;
}

qsizetype Utf16LengthOfByteForm(QByteArrayView bytes) {
    qsizetype units = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Every byte but a continuation starts a unit, and a lead from 0xF0 adds the second unit
        // of a pair: a two-byte sequence counts 1, a four-byte one 1 + 1 = 2.
        units += (IsContinuation(b) ? 0 : 1) + (b >= 0xF0 ? 1 : 0);
    }
    return units;
}

bool IsAscii(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    std::uint64_t seen = 0;
    // All bytes are OR-ed together with no early exit, and the high bits are tested once at the
    // end.
    for (; end - p >= 8; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        seen |= w;
    }
    for (; p < end; ++p) {
        seen |= *p;
    }
    return (seen & kHighBitOfEveryByte) == 0;
}

void AppendUtf8OfByteForm(QByteArrayView bytes, QByteArray& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    while (p < end) {
        // Lead 0xED with a second byte from 0xA0 up begins the three-byte form of a code point
        // from U+D800 up, a surrogate; those three bytes become one '?'.
        if (*p == 0xED && end - p >= 3 && p[1] >= 0xA0) {
            out.append('?');
            p += 3;
        } else {
            out.append(char(*p++));
        }
    }
}

}  // namespace tallowin
