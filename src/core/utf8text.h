#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "core/textdecoding.h"  // IsValidUtf8

namespace tallowin {

// Texts kept as bytes. Every UTF-16 text has one byte form: its UTF-8, except that a lone
// surrogate (which UTF-8 cannot express) is written as the three bytes its code unit would
// take as a code point. Valid UTF-8 never holds those three bytes, so two texts are equal
// exactly when their byte forms are, and the form gives the text back unit for unit.
struct ByteFormTraits {
    bool ascii = true;            // every byte below 0x80: one byte a UTF-16 unit
    bool loneSurrogates = false;  // not valid UTF-8: holds at least one lone surrogate
};

// Writes the byte form of `text` into `out` (resized to fit) and describes it.
ByteFormTraits EncodeByteForm(QStringView text, QByteArray& out);

// The UTF-16 text of a byte form. Never reads outside `bytes`: a byte that starts no
// sequence it can complete becomes U+FFFD.
QString DecodeByteForm(QByteArrayView bytes);
// The same into `out`, reusing its storage; answers the text.
QStringView DecodeByteFormInto(QByteArrayView bytes, QString& out);

// How many UTF-16 units the byte form `bytes` stands for.
qsizetype Utf16LengthOfByteForm(QByteArrayView bytes);

bool IsAscii(QByteArrayView bytes);

// UTF-8 as text, as QString::fromUtf8 reads it except at the start: a leading U+FEFF is a
// character of the text here (a line or a name may begin with one), not a byte-order mark.
QString TextOfUtf8(QByteArrayView utf8);

// The bytes QString::toUtf8 gives for a text whose byte form holds lone surrogates: each
// lone surrogate becomes '?'. Appended to `out`.
void AppendUtf8OfByteForm(QByteArrayView bytes, QByteArray& out);

}  // namespace tallowin
