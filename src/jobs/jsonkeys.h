#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tallowin {

// A key that one object of a JSON text holds more than once.
struct RepeatedJsonKey {
    // The key's place as the job reader names fields: "command", "inputs[0].file",
    // "output.path".
    QString field;
    qsizetype offset = 0;  // of the repeat's opening quote
};

// The first key an object of `json` holds a second time, at any depth. Keys are compared as
// the texts they stand for, so "comm\u0061nd" repeats "command". QJsonDocument keeps only the
// last of such keys without a word; this finds them in the text it took. The text must be JSON
// that QJsonDocument parsed.
std::optional<RepeatedJsonKey> FirstRepeatedKey(QByteArrayView json);

}  // namespace tallowin
