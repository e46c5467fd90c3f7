#include "core/casefold.h"

#include <QChar>
#include <array>
#include <vector>

namespace tallowin {

namespace {

// The one letter whose simple lowercase in the Unicode data differs from QChar::toLower: Qt
// leaves CAPITAL I WITH DOT ABOVE unchanged (its full lowercase is two characters), while the
// data's simple lowercase mapping gives i.
constexpr char16_t kCapitalIWithDotAbove = 0x0130;

inline char16_t FoldBmp(char16_t unit) {
    if (unit < 128) {
        return kAsciiLower[unit];
    }
    if (unit == kCapitalIWithDotAbove) {
        return u'i';
    }
    const char32_t lower = QChar::toLower(char32_t(unit));
    return lower <= 0xFFFF ? char16_t(lower) : unit;
}

char32_t FoldSupplementary(char32_t codePoint) {
    const char32_t lower = QChar::toLower(codePoint);
    return lower > 0xFFFF ? lower : codePoint;
}

}  // namespace

char32_t FoldCodePoint(char32_t codePoint) {
    if (codePoint <= 0xFFFF) {
        const auto unit = char16_t(codePoint);
        return unit >= 0xD800 && unit <= 0xDFFF ? codePoint : FoldBmp(unit);
    }
    return codePoint <= 0x10FFFF ? FoldSupplementary(codePoint) : codePoint;
}

const std::vector<FoldingOntoAscii>& NonAsciiFoldingOntoAscii() {
    static const std::vector<FoldingOntoAscii> found = [] {
        // A supplementary code point folds to one of its own planes (FoldSupplementary), so
        // only the basic plane is searched: about 0.6 ms instead of 8 for every plane.
        std::vector<FoldingOntoAscii> list;
        for (char32_t c = 128; c <= 0xFFFF; ++c) {
            const char32_t folded = FoldCodePoint(c);
            if (folded < 128) {
                list.push_back({c, char16_t(folded)});
            }
        }
        return list;
    }();
    return found;
}

char16_t FoldedUnitAt(QStringView text, qsizetype index) {
    const char16_t unit = text.utf16()[index];
    if (unit < 0xD800 || unit > 0xDFFF) {
        return FoldBmp(unit);
    }
    if (QChar::isHighSurrogate(unit) && index + 1 < text.size() &&
        QChar::isLowSurrogate(text.utf16()[index + 1])) {
        return QChar::highSurrogate(
            FoldSupplementary(QChar::surrogateToUcs4(unit, text.utf16()[index + 1])));
    }
    if (QChar::isLowSurrogate(unit) && index > 0 &&
        QChar::isHighSurrogate(text.utf16()[index - 1])) {
        return QChar::lowSurrogate(
            FoldSupplementary(QChar::surrogateToUcs4(text.utf16()[index - 1], unit)));
    }
    return unit;
}

QString FoldCase(QStringView text) {
    QString folded(text.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(folded.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out[i] = FoldedUnitAt(text, i);
    }
    return folded;
}

}  // namespace tallowin
