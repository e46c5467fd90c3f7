#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

#include "core/blockreader.h"
#include "core/bytelinesearch.h"
#include "core/regexsearch.h"
#include "core/searchoptions.h"
#include "core/textsearch.h"

namespace tallowin {

// What a line's test came to. A regular expression that needs more than its bounded work on
// a line leaves the line undecided.
enum class LineMatch { No, Yes, Undecided };

// Why `text` cannot be searched for under `options` ("The regular expression cannot be used:
// missing closing parenthesis at offset 7"), or nothing when it can.
QString UnusableSearchText(const QString& text, const SearchOptions& options);

// A search text tested against lines under the search options: a literal (case ignored or
// matched, anywhere or as a whole word) or a regular expression. Lines are decoded text, or
// bytes (UTF-8, invalid bytes as Windows-1252) searched as they are wherever that gives the
// same answers.
class TextMatcher {
public:
    TextMatcher(QStringView text, SearchOptions options);
    ~TextMatcher();
    TextMatcher(const TextMatcher&) = delete;
    TextMatcher& operator=(const TextMatcher&) = delete;

    // False for a regular expression that does not compile; errorText() says why and where.
    bool isValid() const { return m_regex == nullptr || m_regex->isValid(); }
    QString errorText() const { return m_regex == nullptr ? QString() : m_regex->errorText(); }
    const SearchOptions& options() const { return m_options; }
    // The literal compared, for a text that is not a regular expression; null for one.
    const LiteralNeedle* literal() const {
        return m_regex == nullptr ? &m_bytes->needle() : nullptr;
    }

    LineMatch matchLine(QStringView line);
    // A line of bytes as a block holds it.
    LineMatch matchLine(QByteArrayView line);

    // False when lines are better decoded and given to matchLine one by one; nextMatchingLine
    // still answers exactly.
    bool searchesBytes() const;
    // The first line at or after `from` (a line start of `block`) that matches or is left
    // undecided (`match` says which); false when there is none.
    bool nextMatchingLine(QByteArrayView block, qsizetype from, ByteLine& line, LineMatch& match);

private:
    bool nextRegexLine(QByteArrayView block, qsizetype from, ByteLine& line, LineMatch& match);
    LineMatch matchUtf8(QByteArrayView utf8) const;

    SearchOptions m_options;
    std::optional<ByteLineSearch> m_bytes;  // a literal: its search, and its needle
    std::unique_ptr<RegexSearch> m_regex;
    // For a regular expression: the search for the literal every match holds, which finds the
    // lines worth matching.
    std::optional<ByteLineSearch> m_candidates;
    QByteArray m_utf8;  // a line being tested, as UTF-8
    // The block last checked for valid UTF-8 from where its search began.
    const char* m_checkedBlock = nullptr;
    qsizetype m_checkedSize = -1;
    bool m_blockValid = false;
    // How the last block went: its matches and bytes; whether this one's lines are matched one
    // by one, for matches denser than one in kBytesPerMatchForBlockSearch bytes.
    static constexpr qsizetype kBytesPerMatchForBlockSearch = 1024;
    qsizetype m_matchesInBlock = 0;
    qsizetype m_bytesOfBlock = 0;
    bool m_linesOneByOne = false;
};

}  // namespace tallowin
