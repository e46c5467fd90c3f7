#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace tallowin::bench {

// Deterministic CSV-like rows of about 110 bytes with CR LF: about 2% hold "pineapple" in
// varied case, about 20% repeat an earlier row, some fields hold accented Latin and CJK. With
// `lettersBeyondAscii`, every row's free-text note is written in Cyrillic, Greek and accented
// Latin letters instead of a to z, so every line holds text outside ASCII. With Letters::Latin,
// 94% of the notes are written in Latin letters as international customer data holds them
// (Latin-1 and Latin Extended-A: ł, ø, ü, ş, ğ, ő, and the Turkish İ and ı among them), the
// rest in a to z.
enum class Letters { Ascii, Mixed, Latin };

class CorpusWriter {
public:
    explicit CorpusWriter(std::uint64_t seed = 42, bool lettersBeyondAscii = false)
        : CorpusWriter(seed, lettersBeyondAscii ? Letters::Mixed : Letters::Ascii) {}
    CorpusWriter(std::uint64_t seed, Letters letters)
        : m_state(seed),
          m_beyondAscii(letters == Letters::Mixed),
          m_latin(letters == Letters::Latin) {}

    QByteArray rows(qsizetype approximateBytes) {
        QByteArray out;
        out.reserve(approximateBytes + 256);
        while (out.size() < approximateBytes) {
            out += nextRow();
            out += "\r\n";
        }
        return out;
    }

    // The next row; lastRowWasRepeat() tells whether it repeats an earlier one.
    QByteArray nextRow() {
        m_lastRepeat = !m_recent.isEmpty() && next() % 5 == 0;
        if (m_lastRepeat) {
            return m_recent[qsizetype(next() % std::uint64_t(m_recent.size()))];
        }
        static const char* const kFruit[] = {"apple", "pear", "plum", "cherry", "mango", "kiwi"};
        static const char* const kPineapple[] = {"pineapple", "PineApple", "PINEAPPLE",
                                                 "pineAPPLE"};
        static const char* const kCity[] = {"Z\xC3\xBCrich",
                                            "S\xC3\xA3o Paulo",
                                            "Montr\xC3\xA9\x61l",
                                            "\xE6\x9D\xB1\xE4\xBA\xAC",
                                            "Oslo",
                                            "Lyon"};
        QByteArray row;
        row += QByteArray::number(qulonglong(next() % 1000000));
        row += ',';
        row += (next() % 50 == 0) ? kPineapple[next() % 4] : kFruit[next() % 6];
        row += ',';
        row += kCity[next() % 6];
        row += ',';
        row += QByteArray::number(double(next() % 100000) / 100.0, 'f', 2);
        row += ",order ";
        row += QByteArray::number(qulonglong(next() % 100000000));
        row += ",customer ";
        row += QByteArray::number(qulonglong(next() % 5000));
        row += ",note ";
        if (m_latin && next() % 100 < 94) {
            // Two-byte letters: U+00E0 to U+00FF but the division sign, and U+0100 to U+017F
            // (Latin Extended-A, with İ U+0130 and ı U+0131).
            while (row.size() < 108) {
                const std::uint64_t pick = next() % 160;
                const char32_t letter =
                    pick < 32 ? char32_t(0x00E0 + pick) : char32_t(0x0100 + (pick - 32));
                const char32_t shown = letter == 0x00F7 ? char32_t(0x00F8) : letter;
                row += char(0xC0 | (shown >> 6));
                row += char(0x80 | (shown & 0x3F));
            }
        } else if (m_beyondAscii) {
            // Two-byte letters: а to я, α to ω, and Latin letters with a mark (U+00E0 to U+00FF
            // but the division sign).
            while (row.size() < 108) {
                const std::uint64_t pick = next() % 88;
                const char32_t letter = pick < 32   ? char32_t(0x0430 + pick)
                                        : pick < 56 ? char32_t(0x03B1 + (pick - 32))
                                                    : char32_t(0x00E0 + (pick - 56));
                const char32_t shown = letter == 0x00F7 ? char32_t(0x00E6) : letter;
                row += char(0xC0 | (shown >> 6));
                row += char(0x80 | (shown & 0x3F));
            }
        } else {
            while (row.size() < 108) {
                row += char('a' + next() % 26);
            }
        }
        if (m_recent.size() < 4096) {
            m_recent.append(row);
        } else {
            m_recent[qsizetype(next() % 4096)] = row;
        }
        return row;
    }

    // A row that is not a repeat is new: its note alone is some 40 random letters, so two of
    // them never come out equal, and the distinct rows are exactly the rows that are not
    // repeats.
    bool lastRowWasRepeat() const { return m_lastRepeat; }

private:
    std::uint64_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }

    std::uint64_t m_state;
    bool m_beyondAscii = false;
    bool m_latin = false;
    QList<QByteArray> m_recent;
    bool m_lastRepeat = false;
};

// Writes `files` files of about `bytesPerFile` bytes into `folder` and gives their paths.
inline QStringList WriteCorpus(const QString& folder, int files, qsizetype bytesPerFile) {
    QDir().mkpath(folder);
    CorpusWriter writer;
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        const QString path = folder + QStringLiteral("/part%1.csv").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(writer.rows(bytesPerFile));
        }
        paths.append(path);
    }
    return paths;
}

}  // namespace tallowin::bench
