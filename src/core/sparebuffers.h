#pragma once

#include <QByteArray>
#include <QString>

namespace tallowin {

// Large buffers (a whole file's bytes, its decoded text) kept for the next file instead of
// being given back to the system: a fresh 100 MB buffer costs its pages' faults and zeroing
// every time, more than reading and decoding into it. Small buffers are left to the heap,
// which reuses them by itself. Shared by the reading threads.

// A byte buffer of `size` bytes (contents undefined), reusing a spare one when it fits.
QByteArray TakeBytes(qsizetype size);
// A text of `size` units (contents undefined), reusing a spare one when it fits.
QString TakeText(qsizetype size);

// Offer a buffer that is no longer needed; kept only when large and not shared.
void GiveBack(QByteArray&& bytes);
void GiveBack(QString&& text);

// Frees every spare buffer, at the end of a command.
void ReleaseSpareBuffers();

}  // namespace tallowin
