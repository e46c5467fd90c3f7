/*
 * Helpers for reading and writing CSV text. CsvRecordJoiner joins raw lines into records while a
 * quoted field is open. DetectCsvDelimiter picks a file's delimiter from its first record.
 * SplitCsvFields and CsvFieldAt cut records into fields, and ScanCsvLine counts delimiters and
 * quotes over raw bytes. CsvColumnUnion maps each file's header onto shared columns through
 * beginFile, then appendRecord writes fields in that shared order with AppendCsvField.
 * PlainNumberValue, IsExactNumberField and NaturalCompare judge and order field values.
 */
#include "core/csvrecords.h"

#include <algorithm>
#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tallowin {

namespace {

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

std::optional<double> PlainNumberValue(QStringView field) {
    qsizetype i = field.startsWith(u'-') ? 1 : 0;
    const qsizetype digitsStart = i;
    while (i < field.size() && IsAsciiDigit(field[i])) {
        ++i;
    }
    if (i == digitsStart) {
        return std::nullopt;
    }
    if (i < field.size() && field[i] == u'.') {
        const qsizetype fractionStart = ++i;
        while (i < field.size() && IsAsciiDigit(field[i])) {
            ++i;
        }
        // A point with no digits after it, as in "1.", is refused here.
        if (i == fractionStart) {
            return std::nullopt;
        }
    }
    if (i != field.size()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = field.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool IsExactNumberField(QStringView field) {
    if (!PlainNumberValue(field)) {
        return false;
    }
    // The checks below look at the text without its minus. For "1.50" the whole part is "1", but
    // the text ends in '0' after a point, so it is refused. "10" has no point, so its zero stays.
    const QStringView unsignedPart = field.startsWith(u'-') ? field.sliced(1) : field;
    const qsizetype point = unsignedPart.indexOf(u'.');
    const QStringView whole = point < 0 ? unsignedPart : unsignedPart.first(point);
    if (whole.size() > 1 && whole.startsWith(u'0')) {
        return false;  // a leading zero would be lost
    }
    if (point >= 0 && unsignedPart.endsWith(u'0')) {
        return false;  // a trailing zero of the fraction would be lost
    }
    // The optional compares equal to 0.0 only when it holds a value. "-0.0" was already refused by
    // the trailing-zero rule, so only forms like "-0" reach this.
    if (field.startsWith(u'-') && PlainNumberValue(field) == 0.0) {
        return false;  // "-0" reads back as 0
    }
    // Beyond 15 significant digits a double no longer keeps every one.
    qsizetype significant = 0;
    bool leading = true;
    // Zeros before the first nonzero digit do not count, even after the point. "0.00123" has 3
    // significant digits, while the zeros in "1002" all count.
    for (const QChar c : unsignedPart) {
        if (c == u'.') {
            continue;
        }
        if (leading && c == u'0') {
            continue;
        }
        leading = false;
        ++significant;
    }
    return significant <= 15;
}

int NaturalCompare(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // Two digit runs are compared by value. Leading zeros are stripped, but each run keeps at
        // least one digit, so "000" compares as "0". A longer stripped run is larger: "a2" comes
        // before "a10".
        if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[j])) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && IsAsciiDigit(a[endA])) {
                ++endA;
            }
            while (endB < b.size() && IsAsciiDigit(b[endB])) {
                ++endB;
            }
            qsizetype startA = i;
            qsizetype startB = j;
            while (startA + 1 < endA && a[startA] == u'0') {
                ++startA;
            }
            while (startB + 1 < endB && b[startB] == u'0') {
                ++startB;
            }
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            if (lengthA != lengthB) {
                return lengthA < lengthB ? -1 : 1;
            }
            // The stripped runs have equal length here, so comparing them text-wise is comparing
            // them by value.
            const int digits = a.sliced(startA, lengthA).compare(b.sliced(startB, lengthB));
            if (digits != 0) {
                return digits < 0 ? -1 : 1;
            }
            // The values are equal, so the run with fewer leading zeros comes first: "a7" before
            // "a007".
            if (endA - i != endB - j) {
                return endA - i < endB - j ? -1 : 1;
            }
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j] ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // One text ran out while the other matched up to there, so the shorter text comes first.
    if (i < a.size()) {
        return 1;
    }
    return j < b.size() ? -1 : 0;
}

QChar DetectCsvDelimiter(QStringView firstRecord) {
    std::array<qsizetype, std::size(kCsvDelimiters)> counts{};
    bool insideQuotes = false;
    bool atFieldStart = true;
    for (qsizetype i = 0; i < firstRecord.size(); ++i) {
        const char16_t c = firstRecord[i].unicode();
        // A quote opens a field only at the field's start, and a doubled quote inside it is
        // skipped as one character. Delimiters inside quotes are not counted.
        if (insideQuotes) {
            if (c == u'"') {
                if (i + 1 < firstRecord.size() && firstRecord[i + 1] == u'"') {
                    ++i;
                } else {
                    insideQuotes = false;
                }
            }
            continue;
        }
        if (c == u'"' && atFieldStart) {
            insideQuotes = true;
            atFieldStart = false;
            continue;
        }
        atFieldStart = false;
        for (size_t k = 0; k < counts.size(); ++k) {
            if (c == kCsvDelimiters[k]) {
                ++counts[k];
                atFieldStart = true;
            }
        }
    }
    // Only a strictly greater count replaces the best, so a tie keeps the earlier delimiter in
    // kCsvDelimiters. With no delimiter at all, every count is zero and the comma wins. "a;b,c;d"
    // counts two semicolons against one comma, so it gives ';'.
    size_t best = 0;
    for (size_t k = 1; k < counts.size(); ++k) {
        if (counts[k] > counts[best]) {
            best = k;
        }
    }
    return QChar(kCsvDelimiters[best]);
}

QStringList SplitCsvFields(QStringView record, QChar delimiter) {
    QStringList fields;
    QString field;
    qsizetype i = 0;
    for (;;) {
        field.clear();
        // A quote that is never closed takes the field to the record's end. Text after a closing
        // quote is kept, so "\"a\"b,c" gives "ab" and "c".
        if (i < record.size() && record[i] == u'"') {
            // A quoted field: to the closing quote, a doubled quote being one.
            ++i;
            while (i < record.size()) {
                if (record[i] == u'"') {
                    if (i + 1 < record.size() && record[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += record[i];
                ++i;
            }
        }
        // The rest of the field as it stands, up to the next delimiter.
        const qsizetype end = record.indexOf(delimiter, i);
        const qsizetype stop = end < 0 ? record.size() : end;
        field += record.sliced(i, stop - i);
        fields.append(field);
        if (end < 0) {
            return fields;
        }
        // When the record ends in a delimiter, i reaches the size and the next pass yields one
        // empty field: "a," gives "a" and "".
        i = end + 1;
    }
}

CsvLineShape ScanCsvLine(QByteArrayView line, char delimiter) {
    CsvLineShape shape;
    const char* data = line.data();
    const qsizetype size = line.size();
    qsizetype i = 0;
#ifdef __SSE2__
    // Each 16-byte block is compared with the delimiter and with the quote. movemask turns the
    // matches into a 16-bit mask, and popcount of the delimiter mask adds its matches. The quote
    // masks are only ORed, since only their presence matters.
    const __m128i delimiters = _mm_set1_epi8(delimiter);
    const __m128i quotes = _mm_set1_epi8('"');
    int quoteMask = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        shape.delimiters +=
            __builtin_popcount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, delimiters))));
        quoteMask |= _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quotes));
    }
    shape.hasQuote = quoteMask != 0;
#endif
    // The tail of fewer than 16 bytes, or the whole line without SSE2, goes byte by byte. It ORs
    // into the hasQuote already found.
    for (; i < size; ++i) {
        shape.delimiters += data[i] == delimiter ? 1 : 0;
        shape.hasQuote = shape.hasQuote || data[i] == '"';
    }
    return shape;
}

QStringView CsvFieldAt(QStringView record, QChar delimiter, qsizetype index, QString& buffer) {
    // Without any quote in the record, a plain split gives the same field as SplitCsvFields.
    if (!record.contains(u'"')) {
        return UnquotedFieldAt(record, delimiter, index);
    }
    // Field starts, skipping quoted stretches.
    qsizetype start = 0;
    // Each pass skips one field. A field that starts with a quote hides delimiters until its
    // closing quote; after that, the rest of the field runs to the next delimiter, as
    // SplitCsvFields reads it. Running off the record's end means it has fewer fields, and the
    // empty view is returned.
    for (qsizetype k = 0; k < index; ++k) {
        bool insideQuotes = start < record.size() && record[start] == u'"';
        qsizetype i = insideQuotes ? start + 1 : start;
        for (; i < record.size(); ++i) {
            if (insideQuotes) {
                if (record[i] == u'"') {
                    if (i + 1 < record.size() && record[i + 1] == u'"') {
                        ++i;
                    } else {
                        insideQuotes = false;
                    }
                }
            } else if (record[i] == delimiter) {
                break;
            }
        }
        if (i >= record.size()) {
            return {};
        }
        start = i + 1;
    }
    const QStringView rest = record.sliced(start);
    if (!rest.startsWith(u'"')) {
        const qsizetype end = rest.indexOf(delimiter);
        return end < 0 ? rest : rest.first(end);
    }
    // A quoted field needs its quotes removed and doubled quotes undone, so it is built in
    // `buffer`. The returned view points into `buffer` and lasts only as long as `buffer` is left
    // unchanged.
    const QStringList one = SplitCsvFields(rest, delimiter);
    buffer = one.front();
    return buffer;
}

void AppendCsvField(QString& out, QStringView field, QChar delimiter) {
    // A field is quoted only when it must be, so `say "hi"` becomes `"say ""hi"""` and "a b" is
    // written bare.
    const bool quoted = field.contains(delimiter) || field.contains(u'"') ||
                        field.contains(u'\r') || field.contains(u'\n');
    if (!quoted) {
        out += field;
        return;
    }
    out += u'"';
    for (const QChar c : field) {
        if (c == u'"') {
            out += u'"';
        }
        out += c;
    }
    out += u'"';
}

void AppendCsvRecord(QString& out, const QStringList& fields, QChar delimiter) {
    for (qsizetype k = 0; k < fields.size(); ++k) {
        if (k > 0) {
            out += delimiter;
        }
        AppendCsvField(out, fields[k], delimiter);
    }
    out += u"\r\n";
}

qsizetype CsvColumnUnion::columnKeyed(const QString& key, const QString& name) {
    // Columns are numbered by their position in m_names, because a new key gets m_names' size and
    // its name is appended at once.
    const auto found = m_columns.constFind(key);
    if (found != m_columns.constEnd()) {
        return found.value();
    }
    const qsizetype column = m_names.size();
    m_names.append(name);
    m_columns.insert(key, column);
    return column;
}

namespace {

QString ExtraFieldName(qsizetype field) {
    return QStringLiteral("Field ") + QString::number(field + 1);
}

}  // namespace

qsizetype CsvColumnUnion::beginFile(const QStringList& header) {
    const qsizetype before = m_names.size();
    m_fileColumns.clear();
    QHash<QString, int> seen;
    // A name's later occurrences in one header get the key name, NUL, occurrence. So the second
    // "id" of this file meets the second "id" of any other file. For a new union, the header
    // ["id", "", "id"] gives keys "id", "Field 2" and the NUL-marked second "id": columns 0, 1 and
    // 2, and the answer 3.
    for (qsizetype k = 0; k < header.size(); ++k) {
        const QString name = header[k].isEmpty() ? ExtraFieldName(k) : header[k];
        const int occurrence = seen[name]++;
        const QString key = occurrence == 0 ? name : name + QChar(0) + QString::number(occurrence);
        m_fileColumns.push_back(columnKeyed(key, name));
    }
    // m_inOrder counts the leading fields whose column equals their position; keepsOrder relies on
    // it.
    m_inOrder = 0;
    while (m_inOrder < qsizetype(m_fileColumns.size()) &&
           m_fileColumns[size_t(m_inOrder)] == m_inOrder) {
        ++m_inOrder;
    }
    return m_names.size() - before;
}

qsizetype CsvColumnUnion::columnOfField(qsizetype field) {
    // Every missing position up to `field` gets a column, so the mapping has no gaps. m_inOrder
    // grows only while the new field keeps its own position.
    while (qsizetype(m_fileColumns.size()) <= field) {
        const qsizetype k = qsizetype(m_fileColumns.size());
        m_fileColumns.push_back(columnKeyed(ExtraFieldName(k), ExtraFieldName(k)));
        if (m_inOrder == k && m_fileColumns.back() == k) {
            ++m_inOrder;
        }
    }
    return m_fileColumns[size_t(field)];
}

qsizetype CsvColumnUnion::fieldOfColumn(qsizetype column) const {
    // When several fields go under one column, the first of them is answered.
    for (size_t k = 0; k < m_fileColumns.size(); ++k) {
        if (m_fileColumns[k] == column) {
            return qsizetype(k);
        }
    }
    return -1;
}

qsizetype CsvColumnUnion::appendRecord(QString& out, const QStringList& fields) {
    const qsizetype before = m_names.size();
    // An empty field beyond the header (a delimiter that ends the record) adds no column.
    qsizetype last = -1;
    // `last` is the highest column that any nonempty field goes under. Only nonempty fields call
    // columnOfField, so trailing empty fields add no column.
    for (qsizetype k = 0; k < fields.size(); ++k) {
        if (!fields[k].isEmpty()) {
            last = qMax(last, columnOfField(k));
        }
    }
    std::vector<qsizetype>& fieldAt = m_fieldAt;  // kept: one allocation for the whole run
    fieldAt.assign(size_t(last + 1), -1);
    // Empty fields beyond the mapping are skipped, and a column past `last` is left out. With
    // names a, b and c, a header of c and a, and fields "1" and "2", the record is written "2,,1".
    for (qsizetype k = 0; k < fields.size() && k < qsizetype(m_fileColumns.size()); ++k) {
        const qsizetype column = m_fileColumns[size_t(k)];
        if (column <= last) {
            fieldAt[size_t(column)] = k;
        }
    }
    for (qsizetype column = 0; column <= last; ++column) {
        if (column > 0) {
            out += u',';
        }
        const qsizetype field = fieldAt[size_t(column)];
        if (field >= 0) {
            AppendCsvField(out, fields[field]);
        }
    }
    return m_names.size() - before;
}

bool CsvRecordJoiner::openAfter(QStringView line) {
    for (const QChar ch : line) {
        const char16_t c = ch.unicode();
        // A quote inside a quoted field is settled only by the next character. Another quote makes
        // it a doubled quote; anything else means the field was closed, and that character is then
        // read as outside the quotes.
        if (m_insideQuotes) {
            if (m_quoteSeen) {
                m_quoteSeen = false;
                if (c == u'"') {
                    continue;  // a doubled quote: one quote inside the field
                }
                m_insideQuotes = false;  // the quote before closed the field
            } else {
                m_quoteSeen = c == u'"';
                continue;
            }
        }
        // m_fieldCount starts at 1 for each record in addLine and keeps counting across joined
        // lines.
        if (c == m_delimiter.unicode() ||
            (m_delimiter.isNull() && std::find(std::begin(kCsvDelimiters), std::end(kCsvDelimiters),
                                               c) != std::end(kCsvDelimiters))) {
            m_atFieldStart = true;
            ++m_fieldCount;
        } else if (c == u'"' && m_atFieldStart) {
            m_insideQuotes = true;
            m_atFieldStart = false;
        } else {
            m_atFieldStart = false;
        }
    }
    // A quote that ends the line closes its field: the line end is no second quote.
    if (m_quoteSeen) {
        m_quoteSeen = false;
        m_insideQuotes = false;
    }
    return m_insideQuotes;
}

bool CsvRecordJoiner::addLine(QStringView line, QStringView& record) {
    // Every line is numbered, continuation lines too, so a record's first line number stays right
    // after it spans several lines.
    const qint64 number = m_nextLine++;
    if (!m_holding) {
        m_recordFirstLine = number;
        m_insideQuotes = false;
        m_quoteSeen = false;
        m_atFieldStart = true;
        m_fieldCount = 1;
        if (!openAfter(line)) {
            // A complete single line is handed back as the caller's own view, without a copy.
            record = line;
            return true;
        }
        m_held = line.toString();
        m_holding = true;
        return false;
    }
    m_held += u'\n';
    m_held += line;
    if (openAfter(line)) {
        return false;
    }
    m_holding = false;
    record = m_held;
    return true;
}

bool CsvRecordJoiner::finish(QStringView& record) {
    if (!m_holding) {
        return false;
    }
    // A quote left open at the file's end gives the held text as it stands instead of dropping it.
    // A second call then answers false.
    m_holding = false;
    record = m_held;
    return true;
}

}  // namespace tallowin
