/*
 * Makes seeded random byte blocks and search texts for tests that compare handling of raw bytes
 * with handling of decoded text. One mt19937 feeds both block and searchText, so the same seed
 * replays the same blocks and searches as long as the calls come in the same order. searchText is
 * meant to be given the decoded form of a block, so most of its searches hit text that is really
 * there.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <iterator>
#include <random>

namespace tallowin::test {

using namespace Qt::StringLiterals;

// Random texts made of the pieces where bytes and decoded text part ways: invalid UTF-8,
// Windows-1252 bytes, multi-byte sequences, the letters that fold onto ASCII and their
// neighbours, and every line end.
class RandomBytes {
public:
    // The same seed gives the same stream, so a failing case found with one seed repeats exactly.
    explicit RandomBytes(unsigned seed) : m_random(seed) {}

    // A number in [0, n) by remainder; n must be above zero, which is why callers guard empty
    // inputs before calling it.
    unsigned below(unsigned n) { return unsigned(m_random() % n); }

    // `pieces` random pieces; `lineEnds` false leaves out the line ends.
    QByteArray block(int pieces, bool lineEnds = true) {
        // Each piece is a NUL-terminated literal that += appends up to its first zero byte, so no
        // piece may hold a zero byte. The line ends must stay last; "\n" and "\r\n" appear twice
        // each, so each of them comes up twice as often as a lone "\r".
        static const char* const kPieces[] = {"a",
                                              "b",
                                              "i",
                                              "I",
                                              "k",
                                              "K",
                                              "s",
                                              "S",
                                              "x",
                                              "Y",
                                              " ",
                                              ",",
                                              "0",
                                              "\xC4\xB0",
                                              "\xC4\xB1",
                                              "\xC4\xAF",
                                              "\xC4\xB2",  // U+0130 and neighbours
                                              "\xE2\x84\xAA",
                                              "\xE2\x84\xA9",
                                              "\xE2\x84\xAB",  // U+212A and neighbours
                                              "\xC5\xBF",
                                              "\xC5\xBE",
                                              "\xC3\xA9",
                                              "\xC3\x89",
                                              "\xC3\x9F",
                                              "\xE1\xBA\x9E",
                                              "\xE6\x9D\xB1",
                                              "\xF0\x90\x90\x80",
                                              "\xF0\x90\x90\xA8",
                                              "\xC4",
                                              "\xE2",
                                              "\xE2\x84",
                                              "\xF0\x90\x90",
                                              "\xC0\xAF",
                                              "\xED\xA0\x80",
                                              "\xE0\x80\x80",
                                              "\xF5",
                                              "\xFF",
                                              "\xB0",
                                              "\xAA",  // invalid UTF-8
                                              "\x80",
                                              "\x8A",
                                              "\x93",
                                              "\x9F",
                                              "\xC9",
                                              "\xE9",  // Windows-1252
                                              "the quick brown fox jumps over",
                                              "KIKIKIKIKIKIKIKIKIKIKI",  // longer ASCII runs
                                              "\n",
                                              "\r",
                                              "\r\n",
                                              "\n",
                                              "\r\n"};
        // Must match the number of line-end entries at the end of kPieces: the array has 53
        // entries, so lineEnds false draws only from the first 48.
        constexpr unsigned kLineEnds = 5;  // the last pieces
        QByteArray bytes;
        for (int n = 0; n < pieces; ++n) {
            bytes += kPieces[below(std::size(kPieces) - (lineEnds ? 0 : kLineEnds))];
        }
        return bytes;
    }

    // Often a piece of the decoded text in shuffled case, sometimes random units.
    QString searchText(const QString& decoded) {
        static const char16_t kUnits[] = {u'a',   u'i',   u'I',   u'k',   u'K',   u's',   u'S',
                                          u' ',   0x0130, 0x0131, 0x212A, 0x017F, 0x00E9, 0x00C9,
                                          0x00DF, 0x1E9E, 0x201C, 0x0160, 0x6771, u'\r'};
        // One draw in eight gives an empty search, two in eight a short run of random units, and
        // the other five a slice of the decoded text.
        switch (below(8)) {
            case 0:
                return {};
            case 1:
            case 2: {
                QString text;
                for (unsigned n = 1 + below(3); n > 0; --n) {
                    text += QChar(kUnits[below(std::size(kUnits))]);
                }
                return text;
            }
            default: {
                // An empty text would make below(0) divide by zero, so a fixed one-letter search
                // is returned instead.
                if (decoded.isEmpty()) {
                    return u"a"_s;
                }
                const qsizetype start = below(unsigned(decoded.size()));
                // The length runs from 1 to at most 6 and never past the end: with a text of 4
                // units and start 3, one unit is left, below(1) gives 0 and the length is 1.
                const qsizetype length =
                    1 + below(unsigned(qMin<qsizetype>(6, decoded.size() - start)));
                QString text = decoded.mid(start, length);
                for (qsizetype k = 0; k < text.size(); ++k) {
                    // Each unit has an even chance of being left alone and is otherwise set to
                    // upper or lower case at random; surrogate halves are never changed.
                    if (below(2) == 0 && !text[k].isSurrogate()) {
                        text[k] = below(2) ? text[k].toUpper() : text[k].toLower();
                    }
                }
                return text;
            }
        }
    }

private:
    std::mt19937 m_random;
};

}  // namespace tallowin::test
