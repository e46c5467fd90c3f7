#pragma once

#include <QByteArrayView>
#include <QString>

namespace tallowin {

enum class TextEncoding { SystemCodePage, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

struct ByteOrderMark {
    TextEncoding encoding = TextEncoding::SystemCodePage;
    int length = 0;  // bytes of the mark itself, never part of the text
};

// Decides the decoding of a file from its first bytes.
ByteOrderMark DetectByteOrderMark(QByteArrayView head);

// Decodes a whole file's bytes, mark included, by the mark they start with. Without a mark
// the bytes are UTF-8, and every byte that is not part of a valid UTF-8 sequence is taken
// as its Windows-1252 character, so no byte is lost and none becomes U+FFFD.
QString DecodeText(QByteArrayView bytes);

// True when every byte is part of a valid UTF-8 sequence: then the bytes are already the
// UTF-8 form of the text DecodeSystemCodePage gives for them.
bool IsValidUtf8(QByteArrayView bytes);

// The decoders themselves, for text without its mark.
QString DecodeSystemCodePage(QByteArrayView bytes);
QString DecodeUtf16(QByteArrayView bytes, bool bigEndian);
QString DecodeUtf32(QByteArrayView bytes, bool bigEndian);

// Decodes text without its mark at the end of `into`, reusing its capacity.
void AppendDecoded(QString& into, QByteArrayView bytes, TextEncoding encoding);

// The length of the valid UTF-8 sequence at `p` (with `left` bytes available) and its code
// point, or 0 when the bytes there are no valid sequence (they read as Windows-1252).
int ValidUtf8Length(const unsigned char* p, qsizetype left, char32_t& codePoint);

// Appends the UTF-8 form of a code point (up to four bytes) at `out`; gives the end.
unsigned char* AppendUtf8(unsigned char* out, char32_t codePoint);

// The Windows-1252 character of one byte; the five undefined bytes map to U+0081 etc.
char16_t Windows1252ToUnicode(unsigned char byte);

}  // namespace tallowin
