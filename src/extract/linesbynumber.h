#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

#include "extract/extractionrun.h"

namespace tallowin {

// One piece of the list typed for "Extract Lines By Number:", between two commas.
struct LineNumberEntry {
    QString piece;
    std::optional<qint32> number;  // set when the piece converted

    // The line number the entry stands for: the converted number, or for a piece left as
    // text the value of its leading numeric part.
    double value() const;
};

// The pieces between commas, in typed order; nothing is trimmed, so two commas in a row
// give an empty piece and a comma at the end an empty last piece.
QStringList SplitLineNumberList(const QString& text);

// Converts a piece to a whole number in the 32-bit range: blanks around it, a sign and a
// decimal fraction are allowed, and a fraction goes to the nearest whole number with an
// exact half going to the even neighbour. Fails with a description naming the piece and
// its 0-based `position` in the list when the piece is empty, not a number or out of range.
qint32 ConvertLineNumber(QStringView piece, qsizetype position);

// The value of the leading numeric part of a text: blanks are skipped, then an optional
// sign and a run of digits with at most one decimal point are read up to the first
// character that cannot continue the number. A text without leading digits is 0.
double LeadingNumericValue(QStringView text);

// "Extract Lines By Number:" with the run's list as typed when it begins: every listed line of
// every file, the numbers of one file in typed order. Each piece that does not convert is
// reported once, before any file is read, and the run goes on with what it has.
void ExtractLinesByNumber(ExtractionContext& context, const QString& location);

}  // namespace tallowin
