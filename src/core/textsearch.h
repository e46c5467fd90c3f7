#pragma once

#include <QString>
#include <QStringView>

#include "core/twowaysearch.h"

namespace tallowin {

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
    // How many units from `position` on match the needle (its size when all do).
    qsizetype matchLengthAt(QStringView haystack, qsizetype position) const;
    qsizetype scalarIndexIn(QStringView haystack) const;
    // The first occurrence that starts at or after `from`, by the two-way search.
    qsizetype twoWayIndexIn(QStringView haystack, qsizetype from) const;

    QString m_folded;
    TwoWaySearch m_twoWay;
    // Whether the first and last folded units are ASCII: then a vector scan can look for
    // both ends at once, each in its two cases and the one unit outside ASCII that folds
    // onto it (itself when none does).
    bool m_asciiEnds = false;
    char16_t m_firstExtra = 0;
    char16_t m_lastExtra = 0;
};

// A search text matched with case, unit for unit, in time linear in the text searched whatever
// both hold (a search that compares from the end and moves on by one after a near match does
// not: Qt's own, for texts longer than five units).
class ExactNeedle {
public:
    ExactNeedle() = default;
    explicit ExactNeedle(QStringView needle);

    const QString& text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    // Position of the first occurrence at or after `from` (0 <= from), or -1; an empty needle
    // occurs at `from` when from <= haystack.size().
    qsizetype indexIn(QStringView haystack, qsizetype from = 0) const;

private:
    QString m_text;
    TwoWaySearch m_twoWay;
};

// Whether a code point is a word character for whole-word search: a Unicode letter, mark,
// decimal digit or connector punctuation (such as '_').
bool IsWordCharacter(char32_t codePoint);

// Whether the occurrence of `length` units at `position` of `text` stands as a whole word:
// neither the character before it nor the one after it is a word character.
bool IsWholeWordAt(QStringView text, qsizetype position, qsizetype length);

// A search text compared as a literal: case ignored by simple folding (FoldedNeedle) unless
// `matchCase`, and with `wholeWord` only occurrences that stand as whole words count (one later
// in the text counts though an earlier one lies inside a word). Nothing occurs in an empty text.
class LiteralNeedle {
public:
    LiteralNeedle() = default;
    LiteralNeedle(QStringView needle, bool matchCase, bool wholeWord);

    bool isEmpty() const { return m_exact.isEmpty(); }
    bool matchesCase() const { return m_matchCase; }
    bool wholeWord() const { return m_wholeWord; }
    // The text as typed, and as compared (folded unless case is matched).
    const QString& text() const { return m_exact.text(); }
    const QString& compared() const { return m_matchCase ? m_exact.text() : m_folded.folded(); }

    // Position of the first occurrence that counts, at or after `from`, or -1.
    qsizetype indexIn(QStringView haystack, qsizetype from = 0) const;
    bool occursIn(QStringView haystack) const { return indexIn(haystack) >= 0; }

private:
    qsizetype anyIndexIn(QStringView haystack, qsizetype from) const;

    FoldedNeedle m_folded;
    ExactNeedle m_exact;
    bool m_matchCase = false;
    bool m_wholeWord = false;
};

}  // namespace tallowin
