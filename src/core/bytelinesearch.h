#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <vector>

#include "core/blockreader.h"
#include "core/textsearch.h"

namespace tallowin {

// The character at `p` (at most `left` > 0 bytes on) as the decoding reads it: a valid UTF-8
// sequence, else the one byte as its Windows-1252 character; `length` is the bytes it takes.
char32_t DecodeCharacterAt(const unsigned char* p, qsizetype left, int& length);

// Finds the lines whose decoded text (UTF-8, invalid bytes as Windows-1252) contains a search text,
// exactly as LiteralNeedle(searchText, matchCase, wholeWord).occursIn(decoded line) answers, by
// searching the raw bytes and decoding only what it must.
//
// A block is whole lines separated by LF, CR LF or a lone CR; its last line may lack a line end,
// and a block that ends with a line end has no empty line after it.
//
// An ASCII byte is never part of a multi-byte sequence and decodes to itself, so an ASCII hit of
// a folded search text that is all ASCII is a real hit; the only other way such a line can hold
// it is through characters outside ASCII that fold onto ASCII letters (derived from the folding),
// whose UTF-8 forms are searched for too and their lines decoded. No Windows-1252 character folds
// onto ASCII. A search text with characters outside ASCII is looked for by its longest ASCII run,
// and the lines found are decoded to decide. With case matched, a byte matches only itself and
// nothing outside ASCII stands for an ASCII letter. With whole words, a hit of an all-ASCII text
// is tested as a word in the bytes around it where they are UTF-8; other lines found are decoded
// to see where their occurrences stand.
class ByteLineSearch {
public:
    explicit ByteLineSearch(QStringView searchText, bool matchCase = false, bool wholeWord = false);

    // False when raw bytes cannot be searched for this text at a useful speed (no ASCII unit in
    // it); the caller then decodes and uses LiteralNeedle. nextMatchingLine still answers exactly.
    bool searchesBytes() const { return m_kind != Kind::DecodeEveryLine; }

    // The text as the decoded path compares it.
    const LiteralNeedle& needle() const { return m_needle; }

    // The first line at or after `from` (a line start of `block`) that contains the search text;
    // false when there is none.
    bool nextMatchingLine(QByteArrayView block, qsizetype from, ByteLine& line) const;

private:
    enum class Kind {
        Never,              // the text holds a line end
        EveryNonEmptyLine,  // the empty text
        AsciiHitIsMatch,    // the folded text is all ASCII: m_pattern is the whole of it
        AsciiHitIsCandidate,
        DecodeEveryLine,
    };

    // The first position from `from` where the pattern occurs (isHit) or a foreign form starts,
    // or -1.
    qsizetype findCandidate(const unsigned char* data, qsizetype from, qsizetype size,
                            bool& isHit) const;
    // The same by the two-way search, line by line: what findCandidate hands over to once its
    // checking of candidates outgrows the bytes it has passed over.
    qsizetype findCandidateLinearly(const unsigned char* data, qsizetype from, qsizetype size,
                                    bool& isHit) const;
    bool formStartsAt(const unsigned char* data, qsizetype at, qsizetype size) const;
    // Whether the hit at `at` of `line` stands as a whole word, told from the bytes around it;
    // Unknown where they are not UTF-8 (the decoded line decides).
    enum class WordTest { Whole, InsideAWord, Unknown };
    WordTest wholeWordInBytes(const unsigned char* data, const ByteLine& line, qsizetype at) const;
    bool decodedLineMatches(QByteArrayView block, const ByteLine& line) const;

    Kind m_kind = Kind::Never;
    LiteralNeedle m_needle;
    bool m_matchCase = false;
    // The whole text is ASCII and must stand as a whole word: a hit's neighbours are tested in
    // the bytes.
    bool m_wordTestInBytes = false;
    // The ASCII run looked for, folded unless case is matched; with 0x20 in m_caseBits where a
    // byte is a letter compared without case (a byte ORed with it equals the folded letter in
    // either case).
    QByteArray m_pattern;
    QByteArray m_caseBits;
    qsizetype m_firstProbe = 0;  // the two pattern bytes the vector scan looks for
    qsizetype m_secondProbe = 0;
    TwoWaySearch m_twoWay;  // over m_pattern
    // The UTF-8 forms of the characters outside ASCII that fold onto a letter of m_pattern.
    std::vector<QByteArray> m_foreignForms;
    static constexpr size_t kMostForeignForms = 4;
};

}  // namespace tallowin
