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

}  // namespace tallowin
