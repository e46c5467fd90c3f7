#include "jobs/jsonkeys.h"

#include <QSet>
#include <vector>

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// An object or list open at the place the text has reached.
struct OpenValue {
    bool isObject = false;
    QString field;  // its own place; empty for the top
    QSet<QString> keys;
    QString lastKey;
    qsizetype index = 0;    // of a list: the element being read
    bool awaitsKey = true;  // of an object: the next text is a key
};

QString MemberField(const QString& field, const QString& key) {
    return field.isEmpty() ? key : field + u'.' + key;
}

// The place of a value that starts inside `parent`.
QString ChildField(const OpenValue& parent) {
    return parent.isObject ? MemberField(parent.field, parent.lastKey)
                           : parent.field + u'[' + QString::number(parent.index) + u']';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The UTF-16 unit of the four hex digits at `at`, as \u gives it.
QChar EscapedUnit(QByteArrayView json, qsizetype at) {
    char16_t unit = 0;
    for (qsizetype i = at; i < at + 4 && i < json.size(); ++i) {
        unit = char16_t(unit * 16 + qMax(0, HexDigit(json[i])));
    }
    return QChar(unit);
}

QChar EscapedCharacter(char escape) {
    switch (escape) {
        case 'b':
            return u'\b';
        case 'f':
            return u'\f';
        case 'n':
            return u'\n';
        case 'r':
            return u'\r';
        case 't':
            return u'\t';
        default:
            return QChar::fromLatin1(escape);  // '"', '\\' and '/' stand for themselves
    }
}

// The text of the JSON string whose opening quote is at `at`; `at` is moved past its closing
// quote. Runs between escapes are whole UTF-8 sequences, since an escape begins at an ASCII
// backslash.
QString StringAt(QByteArrayView json, qsizetype& at) {
    QString text;
    qsizetype run = ++at;
    while (at < json.size() && json[at] != '"') {
        if (json[at] != '\\') {
            ++at;
            continue;
        }
        text += QString::fromUtf8(json.sliced(run, at - run));
        run = ++at;
        if (at >= json.size()) {
            break;
        }
        const char escape = json[at++];
        if (escape == 'u') {
            text += EscapedUnit(json, at);
            at = qMin(at + 4, json.size());
        } else {
            text += EscapedCharacter(escape);
        }
        run = at;
    }
    text += QString::fromUtf8(json.sliced(run, at - run));
    ++at;
    return text;
}

// Steps past a separator or bracket at `at`, keeping `open` up to date.
void TakePunctuation(char c, std::vector<OpenValue>& open) {
    switch (c) {
        case '{':
        case '[': {
            OpenValue value;
            value.isObject = c == '{';
            value.field = open.empty() ? QString() : ChildField(open.back());
            open.push_back(std::move(value));
            break;
        }
        case '}':
        case ']':
            if (!open.empty()) {
                open.pop_back();
            }
            break;
        case ',':
            if (!open.empty()) {
                OpenValue& value = open.back();
                value.awaitsKey = value.isObject;
                ++value.index;
            }
            break;
        default:
            break;  // blanks, ':' and the letters and digits of other values
    }
}

}  // namespace

std::optional<RepeatedJsonKey> FirstRepeatedKey(QByteArrayView json) {
    std::vector<OpenValue> open;
    qsizetype at = 0;
    while (at < json.size()) {
        if (json[at] != '"') {
            TakePunctuation(json[at++], open);
            continue;
        }
        const qsizetype start = at;
        QString text = StringAt(json, at);
        if (open.empty() || !open.back().isObject || !open.back().awaitsKey) {
            continue;  // a value
        }
        OpenValue& object = open.back();
        if (object.keys.contains(text)) {
            return RepeatedJsonKey{MemberField(object.field, text), start};
        }
        object.keys.insert(text);
        object.lastKey = std::move(text);
        object.awaitsKey = false;
    }
    return std::nullopt;
}

}  // namespace tallowin
