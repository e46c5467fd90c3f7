// Input: one byte n (bit 0: match case, bit 1: whole word), then (n >> 2) % 32 bytes of
// search text, then the block.
#include <QString>
#include <QStringList>

#include "checksupport.h"
#include "core/casefold.h"
#include "core/lines.h"
#include "core/textdecoding.h"
#include "core/textmatcher.h"
#include "fuzzchecks.h"

namespace tallowin::fuzz {

namespace {

// The text as a regular expression that means it literally: every ASCII character of the
// syntax escaped.
QString EscapedLiteral(QStringView text) {
    QString escaped;
    for (const QChar c : text) {
        if (c.unicode() < 128 && !c.isLetterOrNumber()) {
            escaped += u'\\';
        }
        escaped += c;
    }
    return escaped;
}

// Whether, case ignored, the literal search's folding (simple lower-casing) and the regular
// expression's (Unicode simple case folding) agree on every character of `text`: they part
// only where a character's lower case is not its folded form (ſ, ς, µ, İ, ...).
bool FoldingsAgree(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (c >= 128 && QChar::toCaseFolded(c) != FoldCodePoint(c)) {
            return false;
        }
    }
    return true;
}

// The lines of `block` the matcher finds in its bytes, as decoded text, each checked against
// testing its decoded line alone.
QStringList FoundLines(TextMatcher& matcher, QByteArrayView block) {
    QStringList found;
    ByteLine line;
    LineMatch match = LineMatch::No;
    for (qsizetype from = 0;
         from < block.size() && matcher.nextMatchingLine(block, from, line, match);
         from = line.next) {
        if (line.start < from || line.end < line.start || line.next <= line.start ||
            line.next > block.size()) {
            Disagree("the matcher answers a line outside the block");
        }
        const QString text = DecodeSystemCodePage(block.sliced(line.start, line.end - line.start));
        if (match == LineMatch::Yes && matcher.matchLine(QStringView(text)) != LineMatch::Yes) {
            Disagree("a line found in the bytes that its decoded text does not match", text);
        }
        if (match == LineMatch::Yes) {
            found.append(text);
        }
    }
    return found;
}

}  // namespace

void CheckRegexSearch(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const std::uint8_t flags = input.byte();
    const bool matchCase = (flags & 1) != 0;
    const bool wholeWord = (flags & 2) != 0;
    const QString text = DecodeSystemCodePage(input.take((flags >> 2) % 32));
    const QByteArrayView block = input.rest();
    if (text.isEmpty() || text.contains(u'\n') || text.contains(u'\r')) {
        return;
    }
    if (!matchCase && (!FoldingsAgree(text) || !FoldingsAgree(DecodeSystemCodePage(block)))) {
        return;
    }
    TextMatcher literal(text, {matchCase, wholeWord, false});
    TextMatcher regex(EscapedLiteral(text), {matchCase, wholeWord, true});
    if (!regex.isValid()) {
        Disagree("an escaped literal does not compile", regex.errorText());
    }
    const QStringList expected = FoundLines(literal, block);
    const QStringList found = FoundLines(regex, block);
    if (found != expected) {
        Disagree("the escaped literal as a regular expression finds other lines than the literal",
                 found.join(u'|'), expected.join(u'|'));
    }
}

}  // namespace tallowin::fuzz
