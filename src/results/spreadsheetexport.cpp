#include "results/spreadsheetexport.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <vector>

#include "core/csvrecords.h"
#include "core/failure.h"
#include "core/paths.h"
#include "results/replacingfile.h"
#include "results/tablechangewatch.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

constexpr double kMaxColumnWidth = 255;
constexpr qsizetype kRowsPerProgressStep = 1000;

QString LibraryError(const QString& what, lxw_error error) {
    return what + u": "_s + QString::fromUtf8(lxw_strerror(error));
}

// Owns a workbook until it is closed; one that is never closed is dropped unwritten.
class Workbook final {
public:
    explicit Workbook(const QString& path) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        const QByteArray name = QFile::encodeName(path);
        m_workbook = workbook_new_opt(name.constData(), &options);
        m_sheet = m_workbook != nullptr ? workbook_add_worksheet(m_workbook, nullptr) : nullptr;
        if (m_sheet == nullptr) {
            throw Failure(u"Cannot start a workbook in "_s + path);
        }
    }
    ~Workbook() {
        if (m_workbook != nullptr) {
            lxw_workbook_free(m_workbook);
        }
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    void writeText(qsizetype row, int column, const QString& text) {
        writeUtf8(row, column, text.toUtf8());
    }

    // The library reads the text up to its first NUL, so a cell's NULs come escaped.
    void writeUtf8(qsizetype row, int column, const QByteArray& utf8) {
        const lxw_error error = worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                                       utf8.constData(), nullptr);
        if (error != LXW_NO_ERROR) {
            throw Failure(
                LibraryError(u"Cannot write sheet row "_s + QString::number(row + 1), error));
        }
    }

    void writeNumber(qsizetype row, int column, double value) {
        const lxw_error error =
            worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr);
        if (error != LXW_NO_ERROR) {
            throw Failure(
                LibraryError(u"Cannot write sheet row "_s + QString::number(row + 1), error));
        }
    }

    void setColumnWidth(int column, double width) {
        worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
    }

    void close() {
        lxw_workbook* workbook = std::exchange(m_workbook, nullptr);
        const lxw_error error = workbook_close(workbook);
        if (error != LXW_NO_ERROR) {
            throw Failure(LibraryError(u"Cannot save the workbook"_s, error));
        }
    }

private:
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
};

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Spreadsheet programs read "_xHHHH_" in a cell as the UTF-16 unit it names. The library
// writes the control characters below U+0020 (but tab and line feed) that way itself; it
// writes U+FFFE and U+FFFF as they are, which XML forbids, and ends the text at U+0000. A lone
// surrogate has no UTF-8 at all. Those are written as "_xHHHH_" here.
bool IsEscapedHere(QStringView text, qsizetype at) {
    const QChar c = text[at];
    if (c.isHighSurrogate()) {
        return at + 1 == text.size() || !text[at + 1].isLowSurrogate();
    }
    if (c.isLowSurrogate()) {
        return at == 0 || !text[at - 1].isHighSurrogate();
    }
    return c.unicode() == 0 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF;
}

// Whether the character at `at` reaches the sheet as "_xHHHH_", written here or by the library.
bool IsWrittenEscaped(QStringView text, qsizetype at) {
    const char16_t unit = text[at].unicode();
    return (unit < 0x20 && unit != u'\t' && unit != u'\n') || IsEscapedHere(text, at);
}

// True when `text` holds "_xHHHH" (H a hexadecimal digit) at `at` that would be read as an
// escape: followed by an underscore, or by a character written as an escape, whose leading
// underscore would end it.
bool LooksEncodedAt(QStringView text, qsizetype at) {
    if (at < 0 || at + 7 > text.size() || text[at] != u'_' || text[at + 1] != u'x') {
        return false;
    }
    return IsHexDigit(text[at + 2]) && IsHexDigit(text[at + 3]) && IsHexDigit(text[at + 4]) &&
           IsHexDigit(text[at + 5]) && (text[at + 6] == u'_' || IsWrittenEscaped(text, at + 6));
}

void AppendEscape(QString& out, char16_t unit) {
    out += u"_x"_s + QString::number(uint(unit), 16).toUpper().rightJustified(4, u'0') + u'_';
}

// The text as the library is given it: each character it cannot write given as its escape,
// and each underscore that begins a text that would be read as an escape given as its own
// ("_x005F_"), so that the cell shows the text as it was.
QString EscapedForCell(QStringView text) {
    QString escaped;
    escaped.reserve(text.size() + 16);
    qsizetype copied = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const bool protect = LooksEncodedAt(text, at);
        if (protect || IsEscapedHere(text, at)) {
            escaped += text.sliced(copied, at - copied);
            AppendEscape(escaped, text[at].unicode());
            copied = at + 1;
        }
    }
    escaped += text.sliced(copied);
    return escaped;
}

// How many UTF-16 units of `text` reach the cell: the longest start of the text that holds
// at most the cell limit in UTF-16 units, as spreadsheet programs count, and whose escaped
// form holds at most the limit in characters, as the writer counts (a character the library
// escapes itself counts as one). A character made of two units is never cut in half.
qsizetype CellLength(QStringView text) {
    qsizetype stored = 0;  // characters of the escaped start
    qsizetype kept = 0;
    while (kept < text.size()) {
        qsizetype next = kept + 1;
        if (text[kept].isHighSurrogate() && next < text.size() && text[next].isLowSurrogate()) {
            ++next;
        }
        qsizetype added = IsEscapedHere(text, kept) ? 7 : 1;
        // A character that ends "_xHHHH" as an underscore would (an underscore, or an escape)
        // makes the underscore that began it stored as "_x005F_", six more.
        if (LooksEncodedAt(text, kept - 6)) {
            added += 6;
        }
        if (next > kCellCharacterLimit || stored + added > kCellCharacterLimit) {
            break;
        }
        stored += added;
        kept = next;
    }
    return kept;
}

// The text as the cell receives it, cut where needed so that it fits in one cell.
QString CellValue(const QString& text, bool& shortened) {
    const qsizetype kept = CellLength(text);
    shortened = kept < text.size();
    return EscapedForCell(QStringView(text).first(kept));
}

// Whether a cell's UTF-8 can go to the library as it is: it holds no "_x", which may need
// protecting, and none of U+0000, U+FFFE and U+FFFF. (A lone surrogate is '?' in it; the list
// tells those cells apart.)
bool IsWritableAsItIs(QByteArrayView utf8) {
    const qsizetype size = utf8.size();
    for (qsizetype i = 0; i < size; ++i) {
        switch (utf8[i]) {
            case '\0':
                return false;
            case '_':
                if (i + 1 < size && utf8[i + 1] == 'x') {
                    return false;
                }
                break;
            case '\xEF':  // U+FFFE and U+FFFF are EF BF BE and EF BF BF
                if (i + 2 < size && utf8[i + 1] == '\xBF' &&
                    (utf8[i + 2] == '\xBE' || utf8[i + 2] == '\xBF')) {
                    return false;
                }
                break;
            default:
                break;
        }
    }
    return true;
}

// East Asian wide characters take about two columns of a sheet.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

// The same over UTF-8 bytes.
qsizetype DisplayWidthOfUtf8(QByteArrayView utf8) {
    qsizetype width = 0;
    for (qsizetype i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < utf8.size(); ++k) {
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        width += IsWide(c) ? 2 : 1;
        i += length;
    }
    return width;
}

qsizetype DisplayWidth(QStringView text) {
    qsizetype width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        width += IsWide(c) ? 2 : 1;
    }
    return width;
}

// Keeps the widest text of each column, as the sheet shows it.
class ColumnFitter final {
public:
    explicit ColumnFitter(int columns) : m_widths(size_t(columns), 0) {}
    void fit(int column, QStringView text) {
        qsizetype& width = m_widths[size_t(column)];
        // Most texts are short; only a text that could be wider is measured.
        if (text.size() > width / 2) {
            width = qMax(width, DisplayWidth(text));
        }
    }
    // A text of `length` UTF-16 units given as UTF-8.
    void fitUtf8(int column, QByteArrayView utf8, qsizetype length) {
        qsizetype& width = m_widths[size_t(column)];
        if (length > width / 2) {
            width = qMax(width, DisplayWidthOfUtf8(utf8));
        }
    }
    void apply(Workbook& workbook) const {
        for (int k = 0; k < int(m_widths.size()); ++k) {
            if (m_widths[size_t(k)] > 0) {
                workbook.setColumnWidth(k, qMin(kMaxColumnWidth, double(m_widths[size_t(k)]) + 1));
            }
        }
    }

private:
    std::vector<qsizetype> m_widths;
};

// Puts the bar back at rest when a save ends, however it ends.
class ProgressAtRest final {
public:
    explicit ProgressAtRest(ProgressDisplay* progress) : m_progress(progress) {}
    ~ProgressAtRest() {
        if (m_progress != nullptr) {
            m_progress->setProgressValue(0);
            m_progress->setProgressText(kProgressRestCaption);
        }
    }
    ProgressAtRest(const ProgressAtRest&) = delete;
    ProgressAtRest& operator=(const ProgressAtRest&) = delete;

private:
    ProgressDisplay* m_progress;
};

void CopyInto(const QString& built, ReplacingFile& target, const LongOperation* operation) {
    QFile source(built);
    if (!source.open(QIODevice::ReadOnly)) {
        throw Failure(u"Cannot read the workbook just written: "_s + source.errorString());
    }
    constexpr qint64 kPiece = qint64(1) << 20;
    while (!source.atEnd()) {
        if (operation != nullptr) {
            operation->checkStop();
        }
        const QByteArray piece = source.read(kPiece);
        if (piece.isEmpty() && source.error() != QFileDevice::NoError) {
            throw Failure(u"Cannot read the workbook just written: "_s + source.errorString());
        }
        target.write(piece);
    }
}

QString NewWorkbookPath(const QString& folder) {
    QTemporaryFile reserved((folder.isEmpty() ? QDir::tempPath() : folder) +
                            u"/Tallowin Results XXXXXX.xlsx"_s);
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        throw Failure(u"Cannot create a workbook file in "_s + QDir::toNativeSeparators(folder) +
                      u": "_s + reserved.errorString());
    }
    return reserved.fileName();
}

}  // namespace

WorkbookSummary WriteResultsWorkbook(const RowList& list, const QString& path, EventYield& events,
                                     qsizetype sheetRowLimit, const LongOperation* operation,
                                     const RowsWritten& onRows) {
    const RowList::Hold hold(list, RowList::Use::Reading);
    const TableChangeWatch watch(list);
    // Another command may change the table while this one yields; the workbook would then
    // mix two tables, and a row read after it was removed does not exist.
    auto yieldAndCheck = [&](qsizetype row) {
        events.yield();
        if (operation != nullptr) {
            operation->checkStop();
        }
        if (watch.changed() || row >= list.size()) {
            throw Failure(u"The results changed while they were being written to the workbook"_s);
        }
    };
    const int columns = list.columnTotal();
    const qsizetype rows = list.size();
    const qsizetype rowsThatFit = qBound<qsizetype>(0, sheetRowLimit - 1, rows);
    WorkbookSummary summary;
    Workbook workbook(path);
    ColumnFitter fitter(columns);
    auto write = [&](qsizetype sheetRow, int column, const QString& text) {
        bool shortened = false;
        workbook.writeText(sheetRow, column, CellValue(text, shortened));
        fitter.fit(column, text);
        summary.cellsShortened += shortened ? 1 : 0;
    };

    QByteArray cellBytes;  // reused for every cell; the library needs a NUL at the end
    QString fieldBuffer;   // the decoding buffer of the records' fields
    for (int k = 0; k < columns; ++k) {
        yieldAndCheck(-1);
        write(0, k, list.column(k).caption);
    }
    for (qsizetype i = 0; i < rowsThatFit; ++i) {
        yieldAndCheck(i);
        if (onRows && i > 0 && i % kRowsPerProgressStep == 0) {
            onRows(i, rows);
        }
        if (!list.isChecked(i)) {
            continue;
        }
        for (int k = 0; k < columns; ++k) {
            yieldAndCheck(i);
            if (k < list.fieldColumnTotal()) {
                const QStringView field = list.cellTextInto(i, k, fieldBuffer);
                if (IsExactNumberField(field)) {
                    workbook.writeNumber(i + 1, k, PlainNumberValue(field).value_or(0));
                    fitter.fit(k, field);
                    continue;
                }
            }
            // Most cells go to the sheet as the bytes they are kept as.
            const QByteArrayView utf8 = list.cellUtf8(i, k);
            const qsizetype length = list.cellLength(i, k);
            if (length <= kCellCharacterLimit && IsWritableAsItIs(utf8) &&
                !list.cellHasLoneSurrogates(i, k)) {
                cellBytes.resize(0);
                cellBytes.append(utf8);
                workbook.writeUtf8(i + 1, k, cellBytes);
                fitter.fitUtf8(k, utf8, length);
                continue;
            }
            write(i + 1, k, list.cellText(i, k));
        }
    }
    for (qsizetype i = rowsThatFit; i < rows; ++i) {
        summary.rowsLeftOut += list.isChecked(i) ? 1 : 0;
    }
    fitter.apply(workbook);
    workbook.close();
    return summary;
}

WorkbookSummary SaveResultsWorkbook(const RowList& list, const QString& path, EventYield& events,
                                    const LongOperation* operation, ProgressDisplay* progress) {
    const QString caption = kWritingFileCaption + GetFilenameFromPath(path);
    auto show = [&](double percent, const QString& text) {
        if (progress != nullptr) {
            progress->setProgressValue(percent);
            progress->setProgressText(text);
        }
    };
    const ProgressAtRest atRest(progress);
    // Left without commit, the target discards its temporary file and stays as it was; opened
    // first, a target that cannot be replaced is refused before any row is written.
    ReplacingFile target(path);
    target.open();
    auto writeWorkbook = [&](const QString& built) {
        show(1, caption);
        const WorkbookSummary summary = WriteResultsWorkbook(
            list, built, events, kSheetRowLimit, operation, [&](qsizetype done, qsizetype total) {
                show(1 + double(done) / double(total) * 98,
                     caption + u" ("_s + QString::number(done) + u')');
            });
        show(99, caption);
        return summary;
    };
    WorkbookSummary summary;
    if (const QString beside = target.temporaryPath(); !beside.isEmpty()) {
        // The library fills the file that is then renamed over the target.
        summary = writeWorkbook(beside);
    } else {
        // The library writes only to a path of its own choosing and seeks in it, so a device
        // or a FIFO gets a copy of a workbook built in a private folder.
        QTemporaryDir scratch;
        if (!scratch.isValid()) {
            throw Failure(u"Cannot create a temporary folder: "_s + scratch.errorString());
        }
        summary = writeWorkbook(scratch.filePath(u"results.xlsx"_s));
        CopyInto(scratch.filePath(u"results.xlsx"_s), target, operation);
    }
    if (operation != nullptr) {
        operation->checkStop();
    }
    target.commit();
    show(100, kDoneCaption);
    return summary;
}

void ExportResultsToSpreadsheet(const RowList& list, Platform& platform,
                                SpreadsheetApplication& application,
                                const WorkbookOptions& options) {
    if (list.isEmpty()) {
        return;
    }
    LongOperation operation(platform.operations);
    const QString path = NewWorkbookPath(options.folder);
    WorkbookSummary summary;
    try {
        summary =
            WriteResultsWorkbook(list, path, platform.events, options.sheetRowLimit, &operation);
    } catch (const OperationStopped&) {
        QFile::remove(path);
        operation.endStopped(u"Stopped: no workbook was made."_s);
        return;
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    if (!application.open(path)) {
        throw Failure(u"No program could open the workbook "_s + QDir::toNativeSeparators(path));
    }
    for (const QString& message : WorkbookSummaryMessages(summary, options.sheetRowLimit)) {
        ShowMessage(platform, message);
    }
}

QStringList WorkbookSummaryMessages(const WorkbookSummary& summary, qsizetype sheetRowLimit) {
    QStringList messages;
    if (summary.rowsLeftOut > 0) {
        messages.append(RowsLeftOutMessage(summary.rowsLeftOut, sheetRowLimit));
    }
    if (summary.cellsShortened > 0) {
        messages.append(CellsShortenedMessage(summary.cellsShortened));
    }
    return messages;
}

QString RowsLeftOutMessage(qsizetype rowsLeftOut, qsizetype sheetRowLimit) {
    return u"A worksheet holds at most "_s + QString::number(sheetRowLimit) +
           u" rows, so the last "_s + QString::number(rowsLeftOut) +
           (rowsLeftOut == 1 ? u" result was left out."_s : u" results were left out."_s);
}

QString CellsShortenedMessage(qsizetype cellsShortened) {
    return u"A worksheet cell holds at most "_s + QString::number(kCellCharacterLimit) +
           u" characters, so "_s + QString::number(cellsShortened) +
           (cellsShortened == 1 ? u" result was shortened."_s : u" results were shortened."_s);
}

}  // namespace tallowin
