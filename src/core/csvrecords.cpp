#include "core/csvrecords.h"

#include <array>

namespace tallowin {

QChar DetectCsvDelimiter(QStringView firstRecord) {
    std::array<qsizetype, std::size(kCsvDelimiters)> counts{};
    bool insideQuotes = false;
    bool atFieldStart = true;
    for (qsizetype i = 0; i < firstRecord.size(); ++i) {
        const char16_t c = firstRecord[i].unicode();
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
        i = end + 1;
    }
}

void AppendCsvRecord(QString& out, const QStringList& fields, QChar delimiter) {
    for (qsizetype k = 0; k < fields.size(); ++k) {
        if (k > 0) {
            out += delimiter;
        }
        const QString& field = fields[k];
        const bool quoted = field.contains(delimiter) || field.contains(u'"') ||
                            field.contains(u'\r') || field.contains(u'\n');
        if (!quoted) {
            out += field;
            continue;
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
    out += u"\r\n";
}

bool CsvRecordJoiner::openAfter(QStringView line) {
    for (const QChar ch : line) {
        const char16_t c = ch.unicode();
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
        if (c == m_delimiter.unicode()) {
            m_atFieldStart = true;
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
    const qint64 number = m_nextLine++;
    if (!m_holding) {
        m_recordFirstLine = number;
        m_insideQuotes = false;
        m_quoteSeen = false;
        m_atFieldStart = true;
        if (!openAfter(line)) {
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
    m_holding = false;
    record = m_held;
    return true;
}

}  // namespace tallowin
