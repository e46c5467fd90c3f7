#pragma once

#include <QByteArray>
#include <QStringList>
#include <random>

#include "core/textdecoding.h"

namespace tallowin::testing {

// Random text made of the pieces where reading and matching can go wrong: every line end, CR LF
// pairs, multi-byte UTF-8, invalid bytes, surrogate pairs, letters that fold unusually, long
// runs; encoded as `encoding` (without its mark). `extra` pieces are mixed in too.
QByteArray RandomBody(std::mt19937& random, TextEncoding encoding, const QStringList& extra = {});

// The byte-order mark of an encoding (none for the system code page).
QByteArray MarkOf(TextEncoding encoding);

}  // namespace tallowin::testing
