#pragma once

#include <QString>
#include <functional>

#include "extract/extractionrun.h"

namespace tallowin {

inline const QString kFillOutTextMessage = QStringLiteral("Fill out text to use to extract lines.");

// Gives the command's search text as it is now; called again after every yield of a run, so
// an edit made while the run lets events through takes effect at the next line.
using SearchTextSource = std::function<QString()>;

// "Extract All Lines Containing This Text:" and "Extract All Lines Not Contain. This Text:":
// the lines that contain, or do not contain, the search text with case ignored. A search
// text without any character is refused before the file list is looked at.
void ExtractLinesContaining(ExtractionContext& context, const QString& location,
                            SearchTextSource searchText);
void ExtractLinesNotContaining(ExtractionContext& context, const QString& location,
                               SearchTextSource searchText);

}  // namespace tallowin
