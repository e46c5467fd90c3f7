// Input: the typed list, decoded as a file without a mark would be.
#include <cmath>
#include <optional>

#include "checksupport.h"
#include "core/failure.h"
#include "core/textdecoding.h"
#include "extract/linesbynumber.h"
#include "fuzzchecks.h"

namespace tallowin::fuzz {

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

QStringView WithoutLeading(QStringView digits, QChar unit) {
    while (!digits.isEmpty() && digits.front() == unit) {
        digits = digits.sliced(1);
    }
    return digits;
}

QStringView WithoutTrailing(QStringView digits, QChar unit) {
    while (!digits.isEmpty() && digits.back() == unit) {
        digits.chop(1);
    }
    return digits;
}

// The whole number a piece stands for, found by comparing digit strings: nothing when the
// piece is not a number or the number is outside the 32-bit range.
std::optional<qint32> PlainConversion(QStringView piece) {
    QStringView rest = piece.trimmed();
    const bool negative = rest.startsWith(u'-');
    if (negative || rest.startsWith(u'+')) {
        rest = rest.sliced(1);
    }
    const qsizetype point = rest.indexOf(u'.');
    const QStringView whole = point < 0 ? rest : rest.first(point);
    const QStringView fraction = point < 0 ? QStringView() : rest.sliced(point + 1);
    for (QChar c : whole) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
    }
    for (QChar c : fraction) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
    }
    if (whole.isEmpty() && fraction.isEmpty()) {
        return std::nullopt;
    }
    const QStringView significant = WithoutLeading(whole, u'0');
    if (significant.size() > 10) {
        return std::nullopt;
    }
    qint64 value = significant.isEmpty() ? 0 : significant.toLongLong();
    // The fraction against one half: above it rounds up, exactly it rounds to the even side.
    const QStringView tail = WithoutTrailing(fraction, u'0');
    const int againstHalf = tail.isEmpty() ? -1 : QStringView(tail).compare(u"5");
    if (againstHalf > 0 || (againstHalf == 0 && value % 2 != 0)) {
        ++value;
    }
    const qint64 limit = negative ? qint64(2147483648) : qint64(2147483647);
    if (value > limit) {
        return std::nullopt;
    }
    return qint32(negative ? -value : value);
}

// A piece of ASCII blanks, a sign, at most 15 digits and a point reads as a double exactly
// enough for its rounding to the nearest even to be the conversion's.
bool ReadsExactlyAsDouble(QStringView piece) {
    int digits = 0;
    for (QChar c : piece) {
        if (IsDigit(c)) {
            ++digits;
        } else if (c != u' ' && c != u'\t' && c != u'\n' && c != u'+' && c != u'-' && c != u'.') {
            return false;
        }
    }
    return digits <= 15;
}

void CheckPiece(QStringView piece, qsizetype position) {
    std::optional<qint32> converted;
    try {
        converted = ConvertLineNumber(piece, position);
    } catch (const Failure& failure) {
        if (!failure.description().contains(QString::number(position + 1))) {
            Disagree("a refused piece is not named by its place", failure.description(), {});
        }
    }
    const std::optional<qint32> expected = PlainConversion(piece);
    if (converted != expected) {
        Disagree("the piece converts to another number",
                 converted ? QString::number(*converted) : QStringLiteral("(refused)"),
                 expected ? QString::number(*expected) : QStringLiteral("(refused)"));
    }
    const LineNumberEntry entry{piece.toString(), converted};
    if (converted && entry.value() != double(*converted)) {
        Disagree("a converted entry stands for another line");
    }
    if (converted && ReadsExactlyAsDouble(piece)) {
        const double leading = std::nearbyint(LeadingNumericValue(piece));
        if (leading != double(*converted)) {
            Disagree("the leading numeric value rounds otherwise than the conversion",
                     QString::number(leading), QString::number(*converted));
        }
    }
}

}  // namespace

void CheckLineNumbers(const std::uint8_t* data, std::size_t size) {
    const QString text =
        DecodeSystemCodePage(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList pieces = SplitLineNumberList(text);
    if (pieces.join(u',') != text || pieces.size() != text.count(u',') + 1) {
        Disagree("the pieces are not the list cut at every comma", pieces.join(u'|'), text);
    }
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        CheckPiece(pieces[i], i);
    }
}

}  // namespace tallowin::fuzz
