#pragma once

namespace tallowin {

// How a search text is compared with the text searched. Everything off is the plain search:
// a substring, case ignored by simple folding.
struct SearchOptions {
    // Texts compare code point by code point.
    bool matchCase = false;
    // A match counts only where it is neither preceded nor followed by a word character (a
    // Unicode letter, mark, decimal digit or connector punctuation such as '_').
    bool wholeWord = false;
    // The text is a Perl-compatible regular expression.
    bool regex = false;

    bool operator==(const SearchOptions&) const = default;
};

}  // namespace tallowin
