#pragma once

#include <QtGlobal>

namespace tallowin {

// Two-way string matching (Crochemore and Perrin): finds a pattern with at most about twice as
// many unit comparisons as the text searched has units, whatever the pattern and the text hold,
// and no memory beyond four numbers. The fast scans, which check each candidate unit by unit,
// hand over to it once their checking outgrows the text they have passed over (see
// CheckingOutgrowsScan), so their time stays linear in the text for patterns like "aaaa…ab".
// Units are read through functions, so a folded pattern can be sought in text folded on the fly.
class TwoWaySearch {
public:
    TwoWaySearch() = default;

    // Prepares the search for the pattern of `length` units whose unit k is `patternAt(k)`.
    template <typename PatternAt>
    TwoWaySearch(qsizetype length, PatternAt patternAt);

    // The first start s in [from, to - length] where the pattern equals the text's units s,
    // s + 1, …, whose unit j is `textAt(j)`; -1 when there is none. `patternAt` is the same
    // pattern the search was prepared for.
    template <typename PatternAt, typename TextAt>
    qsizetype find(PatternAt patternAt, TextAt textAt, qsizetype from, qsizetype to) const;

private:
    qsizetype m_length = 0;
    qsizetype m_critical = -1;  // the pattern splits after this unit
    qsizetype m_period = 1;     // the pattern's period, or the shift after a match when aperiodic
    bool m_periodic = false;
};

// Whether a fast scan that has passed over `scanned` units and spent `checked` unit comparisons
// on its candidates should hand over to a TwoWaySearch: true once the checking costs more than a
// few comparisons per unit passed over, which ordinary text never comes near.
inline bool CheckingOutgrowsScan(qsizetype checked, qsizetype scanned) {
    return checked > 4 * scanned + 256;
}

template <typename PatternAt>
TwoWaySearch::TwoWaySearch(qsizetype length, PatternAt patternAt) : m_length(length) {
    if (length == 0) {
        return;
    }
    // The start (less one) of the maximal suffix of the pattern in one order of the units, or
    // in the reverse order, with the period of that suffix.
    auto maximalSuffix = [&](bool reverseOrder, qsizetype& period) {
        qsizetype start = -1;
        qsizetype j = 0;
        qsizetype k = 1;
        period = 1;
        while (j + k < length) {
            const auto a = patternAt(j + k);
            const auto b = patternAt(start + k);
            if (reverseOrder ? a > b : a < b) {
                j += k;
                k = 1;
                period = j - start;
            } else if (a == b) {
                if (k != period) {
                    ++k;
                } else {
                    j += period;
                    k = 1;
                }
            } else {
                start = j;
                j = start + 1;
                k = period = 1;
            }
        }
        return start;
    };
    qsizetype period = 1;
    qsizetype reversePeriod = 1;
    const qsizetype forward = maximalSuffix(false, period);
    const qsizetype reverse = maximalSuffix(true, reversePeriod);
    m_critical = forward > reverse ? forward : reverse;
    m_period = forward > reverse ? period : reversePeriod;
    // The suffix after the split is at least one period long, so this stays inside the pattern.
    m_periodic = true;
    for (qsizetype k = 0; k <= m_critical; ++k) {
        if (patternAt(k) != patternAt(k + m_period)) {
            m_periodic = false;
            break;
        }
    }
    if (!m_periodic) {
        m_period = qMax(m_critical + 1, length - m_critical - 1) + 1;
    }
}

template <typename PatternAt, typename TextAt>
qsizetype TwoWaySearch::find(PatternAt patternAt, TextAt textAt, qsizetype from,
                             qsizetype to) const {
    const qsizetype m = m_length;
    const qsizetype lastStart = to - m;
    if (m == 0) {
        return from <= to ? from : -1;
    }
    qsizetype j = from;
    if (m_periodic) {
        // After a match of the right part the pattern moves by its period, and the units of the
        // left part known to match (up to `memory`) are not compared again.
        qsizetype memory = -1;
        while (j <= lastStart) {
            qsizetype i = qMax(m_critical, memory) + 1;
            while (i < m && patternAt(i) == textAt(i + j)) {
                ++i;
            }
            if (i >= m) {
                i = m_critical;
                while (i > memory && patternAt(i) == textAt(i + j)) {
                    --i;
                }
                if (i <= memory) {
                    return j;
                }
                j += m_period;
                memory = m - m_period - 1;
            } else {
                j += i - m_critical;
                memory = -1;
            }
        }
        return -1;
    }
    while (j <= lastStart) {
        qsizetype i = m_critical + 1;
        while (i < m && patternAt(i) == textAt(i + j)) {
            ++i;
        }
        if (i >= m) {
            i = m_critical;
            while (i >= 0 && patternAt(i) == textAt(i + j)) {
                --i;
            }
            if (i < 0) {
                return j;
            }
            j += m_period;
        } else {
            j += i - m_critical;
        }
    }
    return -1;
}

}  // namespace tallowin
