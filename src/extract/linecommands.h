#pragma once

#include <QString>

#include "extract/extractionrun.h"

namespace tallowin {

inline const QString kFillOutTextMessage = QStringLiteral("Fill out text to use to extract lines.");

// "Extract All Lines Containing This Text:" and "Extract All Lines Not Contain. This Text:":
// the lines that contain, or do not contain, the run's text with case ignored. A text without
// any character is refused before the file list is looked at. The text is taken anew after
// every yield, so an edit made while the run lets events through counts from the next line.
void ExtractLinesContaining(ExtractionContext& context, const QString& location);
void ExtractLinesNotContaining(ExtractionContext& context, const QString& location);

}  // namespace tallowin
