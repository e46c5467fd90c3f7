/*
 * Reads an xlsx file the way a strict spreadsheet reader would: libarchive unpacks every zip
 * entry, each entry is parsed with QXmlStreamReader to its end, and the first sheet's cells are
 * collected into rows of texts. ReadWorkbookStrictly runs these steps in that order and reads no
 * rows once a problem is known. The problem string is passed by reference through ReadParts and
 * SheetTexts, and its first non-empty value is the one reported. Cells are accepted only as inline
 * strings with a letters-then-digits reference, and their text is unescaped by
 * DecodeStoredCellText.
 */
#include "strictworkbook.h"

#include <archive.h>
#include <archive_entry.h>

#include <QByteArray>
#include <QFile>
#include <QXmlStreamReader>
#include <memory>

using namespace Qt::StringLiterals;

namespace tallowin::fuzz {

namespace {

const QString kFirstSheet = u"xl/worksheets/sheet1.xml"_s;

struct ArchiveFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

struct Part {
    QString name;
    QByteArray bytes;
};

QString ArchiveProblem(archive* reader, const QString& what) {
    return what + u": "_s + QString::fromUtf8(archive_error_string(reader));
}

// Every part of the zip file at `path`, read through its central directory.
QList<Part> ReadParts(const QString& path, QString& problem) {
    // The unique_ptr frees the reader on every return path, the early failure returns included.
    const std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
    archive_read_support_format_zip_seekable(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 1 << 16) !=
        ARCHIVE_OK) {
        problem = ArchiveProblem(reader.get(), u"not a zip file"_s);
        return {};
    }
    QList<Part> parts;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        Part part{QString::fromUtf8(archive_entry_pathname(entry)), {}};
        // Each entry is read in 64 KiB pieces and appended; archive_read_data answers 0 at the
        // entry's end and a negative value on error.
        char piece[1 << 16];
        la_ssize_t read = 0;
        while ((read = archive_read_data(reader.get(), piece, sizeof piece)) > 0) {
            part.bytes.append(piece, qsizetype(read));
        }
        // A failed entry discards every part already read: the result is all parts or none.
        if (read < 0) {
            problem = ArchiveProblem(reader.get(), part.name);
            return {};
        }
        parts.append(part);
    }
    // The header loop also stops on a warning or fatal status; only ARCHIVE_EOF counts as the
    // whole archive read.
    if (status != ARCHIVE_EOF) {
        problem = ArchiveProblem(reader.get(), u"a damaged zip file"_s);
        return {};
    }
    return parts;
}

QString XmlProblem(const Part& part, const QXmlStreamReader& xml) {
    return part.name + u" is not well-formed XML (line "_s + QString::number(xml.lineNumber()) +
           u", column "_s + QString::number(xml.columnNumber()) + u"): "_s + xml.errorString();
}

// Why the part is not well-formed XML 1.0; empty when it is.
QString WellFormednessProblem(const Part& part) {
    QXmlStreamReader xml(part.bytes);
    // Reading every token to the end is what makes the reader find the first error, with its line
    // and column.
    while (!xml.atEnd()) {
        xml.readNext();
    }
    return xml.hasError() ? XmlProblem(part, xml) : QString();
}

// A cell's 0-based row and column; -1 for none.
struct CellPlace {
    qsizetype row = -1;
    qsizetype column = -1;
    bool isCell() const { return row >= 0 && column >= 0; }
};

// The place of a cell reference such as "B12".
CellPlace CellPosition(QStringView reference) {
    // Letters give a base-26 column with no zero digit: A=1, Z=26, AA=27. For "B12" the column is
    // 2 and the row 12, answered as {11, 1}.
    qsizetype column = 0;
    qsizetype at = 0;
    for (; at < reference.size() && reference[at] >= u'A' && reference[at] <= u'Z'; ++at) {
        column = column * 26 + (reference[at].unicode() - u'A' + 1);
    }
    bool isNumber = false;
    const qsizetype row = reference.sliced(at).toLongLong(&isNumber);
    // Rejects a reference with no letters, nothing after them, a tail that is not a number, row 0
    // or a column past 16384; a lower-case letter ends the letter run at once, so "b12" fails on
    // at == 0.
    if (at == 0 || at == reference.size() || !isNumber || row < 1 || column > 16384) {
        return {};
    }
    return {row - 1, column - 1};
}

void PutCell(QList<QStringList>& rows, CellPlace place, const QString& text) {
    // The row list and the row grow with empty strings up to the place, so unwritten cells and
    // rows without cells read as empty.
    if (rows.size() <= place.row) {
        rows.resize(place.row + 1);
    }
    QStringList& row = rows[place.row];
    if (row.size() <= place.column) {
        row.resize(place.column + 1);
    }
    row[place.column] = text;
}

// The texts of a sheet whose cells are all texts written in place; anything else is a
// problem.
QList<QStringList> SheetTexts(const Part& sheet, QString& problem) {
    QList<QStringList> rows;
    QXmlStreamReader xml(sheet.bytes);
    CellPlace cell;
    QString text;
    // The loop stops at the first problem, so the problem always names the first offending cell.
    while (!xml.atEnd() && problem.isEmpty()) {
        xml.readNext();
        const QStringView name = xml.name();
        if (xml.isStartElement() && name == u"c") {
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView reference = attributes.value(u"r"_s);
            cell = CellPosition(reference);
            // A cell passes only with a valid reference and t="inlineStr"; any other type, shared
            // strings included, is a problem.
            if (!cell.isCell() || attributes.value(u"t"_s) != u"inlineStr") {
                problem = u"cell "_s + reference.toString() + u" is not a text written in place"_s;
            }
            text.clear();
        } else if (xml.isStartElement() && (name == u"f" || name == u"v")) {
            problem = u"a cell holds a formula or a value"_s;
        } else if (xml.isStartElement() && name == u"t" && cell.isCell()) {
            // Several t elements inside one cell are joined; a t outside any cell is ignored by
            // the isCell guard.
            text += xml.readElementText();
        } else if (xml.isEndElement() && name == u"c" && cell.isCell()) {
            // The text is unescaped only once the cell closes; resetting cell afterwards keeps
            // later t elements from joining it.
            PutCell(rows, cell, DecodeStoredCellText(text));
            cell = {};
        }
    }
    // An XML error is reported only when no cell problem came first.
    if (problem.isEmpty() && xml.hasError()) {
        problem = XmlProblem(sheet, xml);
    }
    return rows;
}

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

}  // namespace

QString DecodeStoredCellText(QStringView stored) {
    QString text;
    for (qsizetype at = 0; at < stored.size();) {
        const QStringView rest = stored.sliced(at);
        // An escape needs all seven units: "_x", four hex digits, "_". For "a_x0041_b" the result
        // is "aAb", while "_x41_" is copied unit by unit.
        if (rest.size() >= 7 && rest.startsWith(u"_x") && rest[6] == u'_' && IsHexDigit(rest[2]) &&
            IsHexDigit(rest[3]) && IsHexDigit(rest[4]) && IsHexDigit(rest[5])) {
            // Four hex digits never exceed 0xFFFF, so the value always fits one UTF-16 unit.
            text += QChar(char16_t(rest.sliced(2, 4).toUInt(nullptr, 16)));
            at += 7;
        } else {
            text += stored[at];
            ++at;
        }
    }
    return text;
}

StrictWorkbook ReadWorkbookStrictly(const QString& path) {
    StrictWorkbook book;
    const QList<Part> parts = ReadParts(path, book.problem);
    const Part* sheet = nullptr;
    // Every part name is listed even after a problem, but only the first malformed part becomes
    // the problem.
    for (const Part& part : parts) {
        book.parts.append(part.name);
        if (book.problem.isEmpty()) {
            book.problem = WellFormednessProblem(part);
        }
        // sheet points into parts, which lives until the function returns, so it stays valid when
        // SheetTexts reads it.
        if (part.name == kFirstSheet) {
            sheet = &part;
        }
    }
    // A missing first sheet is reported only when the parts themselves were fine.
    if (book.problem.isEmpty() && sheet == nullptr) {
        book.problem = u"no part "_s + kFirstSheet;
    }
    if (book.problem.isEmpty()) {
        book.rows = SheetTexts(*sheet, book.problem);
    }
    return book;
}

}  // namespace tallowin::fuzz
