#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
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

// The ASCII letters' lower case; every other unit or byte as it is. Case ignored, an ASCII
// letter matches just its two cases, so searches that look at ASCII alone fold with this.
template <typename Unit>
constexpr Unit FoldAscii(Unit unit) {
    return unit >= Unit('A') && unit <= Unit('Z') ? Unit(unit + 32) : unit;
}

// The folded form of every ASCII unit, for the scans that look a unit up rather than test it.
constexpr std::array<char16_t, 128> MakeAsciiFoldTable() {
    std::array<char16_t, 128> table{};
    for (int c = 0; c < 128; ++c) {
        table[size_t(c)] = FoldAscii(char16_t(c));
    }
    return table;
}
inline constexpr std::array<char16_t, 128> kAsciiLower = MakeAsciiFoldTable();

}  // namespace tallowin
