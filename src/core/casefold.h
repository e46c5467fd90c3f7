#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace tallowin {

// The one case folding of every containment test: simple Unicode lower-casing, one UTF-16
// unit (or surrogate pair) to one, so a position in the folded text is the same position
// in the original.
QString FoldCase(QStringView text);

// The folded form of one code point (unchanged for a surrogate or beyond U+10FFFF). Folding
// never moves a code point between the basic plane and the supplementary planes.
char32_t FoldCodePoint(char32_t codePoint);

// Every code point outside ASCII whose folded form is ASCII, found by folding them (once, on
// first use), with its folded unit.
struct FoldingOntoAscii {
    char32_t codePoint;
    char16_t folded;
};
const std::vector<FoldingOntoAscii>& NonAsciiFoldingOntoAscii();

// The folded form of the unit at `index`, looking at its surrogate partner when it has one.
char16_t FoldedUnitAt(QStringView text, qsizetype index);

// A search text folded once, tested against many texts without allocating.
class FoldedNeedle {
public:
    FoldedNeedle() = default;
    explicit FoldedNeedle(QStringView needle);

    const QString& folded() const { return m_folded; }
    bool isEmpty() const { return m_folded.isEmpty(); }

    // Position of the first occurrence in `haystack` ignoring case, or -1. Nothing occurs
    // in an empty text, not even an empty needle; an empty needle occurs at 0 in any other.
    qsizetype indexIn(QStringView haystack) const;
    bool occursIn(QStringView haystack) const { return indexIn(haystack) >= 0; }

private:
    bool matchesAt(QStringView haystack, qsizetype position) const;
    qsizetype scalarIndexIn(QStringView haystack) const;

    QString m_folded;
    // Whether the first and last folded units are ASCII: then a vector scan can look for
    // both ends at once, each in its two cases and the one unit outside ASCII that folds
    // onto it (itself when none does).
    bool m_asciiEnds = false;
    char16_t m_firstExtra = 0;
    char16_t m_lastExtra = 0;
};

}  // namespace tallowin
