/*
 * Builds random encoded test bodies and gives the byte-order mark of each encoding. RandomBody
 * first puts a text together from fixed and caller-supplied pieces, then encodes it by hand and
 * damages it in a way that fits the encoding. MarkOf is kept apart, so a test can put a mark in
 * front or leave it out.
 */
#include "support/randomtext.h"

#include <QString>
#include <QStringList>

namespace tallowin::testing {

QByteArray RandomBody(std::mt19937& random, TextEncoding encoding, const QStringList& extra) {
    static const char16_t* const kPieces[] = {
        u"a",    u"Z",      u"\r",     u"\n",    u"\r\n",       u"\r\r\n",
        u"\n\r", u"\u00E9", u"\u20AC", u"日本",  u"\U0001F600", u"xxxxxxxxxxxxxxxx",
        u"i",    u"I",      u"\u0130", u"k",     u"K",          u"\u212A",
        u"s",    u"\u017F", u"apple",  u"ApPlE", u"\u00C9",     u"\u0131"};
    QString text;
    // Between 0 and 59 pieces, so an empty body is possible.
    const int pieces = int(random() % 60);
    // Picks past the 24 built-in pieces select from `extra`: with two extras, choices is 26 and a
    // pick of 25 takes extra[1].
    const size_t choices = std::size(kPieces) + size_t(extra.size());
    for (int i = 0; i < pieces; ++i) {
        const size_t pick = random() % choices;
        text += pick < std::size(kPieces) ? QString::fromUtf16(kPieces[pick])
                                          : extra[qsizetype(pick - std::size(kPieces))];
    }
    switch (encoding) {
        case TextEncoding::SystemCodePage:
        // The system code page gets the same UTF-8 bytes.
        case TextEncoding::Utf8: {
            QByteArray bytes = text.toUtf8();
            // A few invalid bytes and cut sequences, which read as Windows-1252.
            for (int k = int(random() % 4); k > 0; --k) {
                const char invalid[] = {char(0x80), char(0xC3), char(0xE2), char(0xFF), char(0x9D)};
                // Insert positions run up to bytes.size() inclusive, so the end is a possible
                // spot, and a byte that lands inside a multi-byte sequence cuts it.
                bytes.insert(qsizetype(random() % (bytes.size() + 1)), invalid[random() % 5]);
            }
            return bytes;
        }
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE: {
            QByteArray bytes;
            // Works per UTF-16 unit, so a character outside the basic plane goes out as its two
            // surrogates; LE writes the low byte first.
            for (QChar c : text) {
                const char16_t u = c.unicode();
                const char hi = char(u >> 8), lo = char(u & 0xFF);
                bytes.append(encoding == TextEncoding::Utf16BE ? hi : lo);
                bytes.append(encoding == TextEncoding::Utf16BE ? lo : hi);
            }
            if (random() % 4 == 0) {
                bytes.append(char(0x41));  // an odd byte at the end
            }
            if (random() % 4 == 0 && bytes.size() >= 2) {
                // A lone high surrogate somewhere.
                const qsizetype at = qsizetype(random() % (bytes.size() / 2)) * 2;
                bytes.insert(at, encoding == TextEncoding::Utf16BE ? QByteArray("\xD8\x01", 2)
                                                                   : QByteArray("\x01\xD8", 2));
            }
            return bytes;
        }
        case TextEncoding::Utf32LE:
        case TextEncoding::Utf32BE: {
            QByteArray bytes;
            for (char32_t cp : text.toUcs4()) {
                // The bytes are built low byte first and reversed for big-endian.
                char b[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), char((cp >> 16) & 0xFF),
                             char(cp >> 24)};
                if (encoding == TextEncoding::Utf32BE) {
                    std::swap(b[0], b[3]);
                    std::swap(b[1], b[2]);
                }
                bytes.append(b, 4);
            }
            if (random() % 4 == 0) {
                // Two bytes leave the length off a multiple of four.
                bytes.append("\x41\x00", 2);  // a cut unit at the end
            }
            return bytes;
        }
    }
    return {};
}

QByteArray MarkOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::SystemCodePage:
            return {};
        case TextEncoding::Utf8:
            return "\xEF\xBB\xBF";
        case TextEncoding::Utf16LE:
            return "\xFF\xFE";
        case TextEncoding::Utf16BE:
            return "\xFE\xFF";
        case TextEncoding::Utf32LE:
            // The explicit length is needed because these marks hold zero bytes, where the
            // one-argument constructor would stop.
            return QByteArray("\xFF\xFE\x00\x00", 4);
        case TextEncoding::Utf32BE:
            return QByteArray("\x00\x00\xFE\xFF", 4);
    }
    return {};
}

}  // namespace tallowin::testing
