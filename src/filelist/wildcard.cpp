/*
 * Matches bare names against "*" and "?" patterns, ignoring case. MatchesWildcard folds the
 * pattern once, while each name unit is folded as it is compared; a pattern ending in ".*" is
 * tried a second time without that ending.
 */
#include "filelist/wildcard.h"

#include <QString>

#include "core/casefold.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// Backtracks to the last "*": on a mismatch the star takes one more name character and the pattern
// resumes just after it. With "ab.csv" against "*.csv", the star grows until the "." lines up, and
// then ".csv" matches to the end.
bool GlobMatches(QStringView name, QStringView foldedPattern) {
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starPattern = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (p < foldedPattern.size() && foldedPattern[p] == u'*') {
            starPattern = p++;
            starName = n;
            continue;
        }
        if (p < foldedPattern.size() &&
            (foldedPattern[p] == u'?' || foldedPattern[p] == QChar(FoldedUnitAt(name, n)))) {
            ++p;
            ++n;
            continue;
        }
        if (starPattern < 0) {
            return false;
        }
        p = starPattern + 1;
        n = ++starName;
    }
    while (p < foldedPattern.size() && foldedPattern[p] == u'*') {
        ++p;
    }
    return p == foldedPattern.size();
}

}  // namespace

bool MatchesWildcard(QStringView name, QStringView pattern) {
    const QString folded = FoldCase(pattern);
    if (GlobMatches(name, folded)) {
        return true;
    }
    return folded.endsWith(u".*"_s) && GlobMatches(name, QStringView(folded).chopped(2));
}

}  // namespace tallowin
