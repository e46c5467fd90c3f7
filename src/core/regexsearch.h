#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>

namespace tallowin {

// How a regular expression compares: case ignored unless `matchCase` (Unicode simple case
// folding, as PCRE2 does it), and with `wholeWord` only where the match is neither preceded nor
// followed by a word character (a Unicode letter, mark, decimal digit or connector punctuation).
struct RegexOptions {
    bool matchCase = false;
    bool wholeWord = false;
};

// A Perl-compatible regular expression (PCRE2, compiled to machine code where the platform
// allows) matched against lines of UTF-8 text. `\w`, `\d`, `\b` and the classes see Unicode.
// Bytes that are not UTF-8 in a line never match a character and never stop the search. A
// line that needs more than a bounded amount of work is answered TooMuchWork instead of
// holding the run.
class RegexSearch {
public:
    RegexSearch(const QString& pattern, RegexOptions options);
    ~RegexSearch();
    RegexSearch(const RegexSearch&) = delete;
    RegexSearch& operator=(const RegexSearch&) = delete;

    // False when the pattern does not compile; errorText() then says why and where:
    // "missing closing parenthesis at offset 7".
    bool isValid() const { return m_engine != nullptr; }
    const QString& errorText() const { return m_error; }

    enum class Outcome { NoMatch, Match, TooMuchWork };
    // Whether the pattern matches somewhere in `line` (without its line end).
    Outcome matchLine(QByteArrayView line) const;

    // Whether findInBlock can stand in for matching line by line: the pattern holds nothing
    // whose answer for a line can turn from yes to no when the lines around it are in sight
    // (negative look-arounds, atomic groups and possessive repeats, subject anchors, verbs,
    // recursion, conditions, extended syntax).
    bool searchesBlocks() const;
    // Where the first match at or after `from` starts in `block` (lines of UTF-8 ended by LF,
    // CR LF or CR; `^` and `$` at every line's edges), or -1 with NoMatch. Every line that
    // matchLine matches holds, or follows, such a start, so the line around a start is a
    // candidate that matchLine decides.
    Outcome findInBlock(QByteArrayView block, qsizetype from, qsizetype& start,
                        qsizetype& end) const;
    // Whether a match findInBlock finds wholly inside one line is a match of that line alone:
    // the pattern looks at nothing beyond what it matches (no look-arounds), so the lines
    // around it change nothing.
    bool blockMatchesInALineAreLineMatches() const { return m_blockMatchesStandAlone; }

    // A run of ASCII characters every match holds (as the pattern compares them: case ignored
    // unless matched), for a search to find candidate lines by; empty when the pattern has
    // none worth searching for. With case ignored the run holds no 's' or 'k', which the
    // pattern also finds as characters outside ASCII (ſ, the Kelvin sign).
    const QString& requiredLiteral() const { return m_requiredLiteral; }

private:
    // A compiled pattern and what matching it takes; null when it did not compile.
    struct Engine;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<Engine> m_blockEngine;  // the same over many lines; null when unsafe
    QString m_error;
    QString m_requiredLiteral;
    bool m_blockMatchesStandAlone = false;
};

}  // namespace tallowin
