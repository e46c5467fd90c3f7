#pragma once

#include <QString>

#include "core/rowlist.h"
#include "platform/platform.h"

namespace tallowin {

// Hides the recorded sample paths from casual view in the settings store. It protects
// nothing secret, so the key is a plain constant.
inline const QString kScrambleKey = QStringLiteral("mossgrin");
inline const QString kSnapshotKey = QStringLiteral("Snapshot");
inline const QString kOpenSamplesQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// Adds the key's byte codes to the UTF-8 bytes of the text, wrapping sums of 256 or more by
// subtracting 255 so no code becomes 0; each resulting code is stored as its Windows-1252
// character. For ASCII text this is the same scrambling the program has always stored.
QString ScrambleText(const QString& text, const QString& key);
// The inverse: UnscrambleText(ScrambleText(t, k), k) == t for every text without U+0000.
QString UnscrambleText(const QString& text, const QString& key);

// The folder of the sample files beside the program.
QString SamplesFolder(const Platform& platform);

// Records which files the samples folder holds now: their full paths joined by "|" in
// listing order, scrambled, under "Snapshot".
void RecordSampleFiles(Platform& platform);

// Appends each recorded sample file that still exists and is not listed yet, then offers
// to open the samples folder.
void LoadSampleFiles(Platform& platform, RowList& list);

}  // namespace tallowin
