// Input: a byte of choices (two columns, results given as UTF-8, the first line as the results'
// caption, every other row unchecked, one more result longer than a cell holds, the source
// name as shown instead of as kept), a byte for the length of the source name, its bytes,
// then a file whose lines are the results.
#include <QTemporaryDir>

#include "checksupport.h"
#include "core/failure.h"
#include "core/lines.h"
#include "core/paths.h"
#include "core/rowlist.h"
#include "core/textdecoding.h"
#include "fuzzchecks.h"
#include "platform/timeslicedyield.h"
#include "results/spreadsheetexport.h"
#include "strictworkbook.h"

using namespace Qt::StringLiterals;

namespace tallowin::fuzz {

namespace {

constexpr qsizetype kMostResults = 64;

struct Choices {
    bool twoColumns = false;
    bool asUtf8 = false;
    bool captionFromFirstLine = false;
    bool uncheckEveryOther = false;
    bool oneResultTooLong = false;
    bool shownName = false;

    explicit Choices(std::uint8_t byte)
        : twoColumns(byte & 1),
          asUtf8(byte & 2),
          captionFromFirstLine(byte & 4),
          uncheckEveryOther(byte & 8),
          oneResultTooLong(byte & 16),
          shownName(byte & 32) {}
};

const QString& WorkbookPath() {
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(u"results.xlsx"_s);
    return path;
}

// The results the program would list for the file, the way it decodes it.
QStringList ResultsOf(QByteArrayView file, const Choices& choices, QString& caption) {
    const QString text = DecodeText(file);
    QStringList lines;
    for (const LineSpan& span : SplitIntoLines(text)) {
        lines.append(QStringView(text).sliced(span.start, span.length).toString());
    }
    caption = u"Results"_s;
    if (choices.captionFromFirstLine && !lines.isEmpty()) {
        caption = lines.takeFirst();
    }
    lines = lines.first(qMin(lines.size(), kMostResults));
    if (choices.oneResultTooLong && !lines.isEmpty() && !lines.back().isEmpty()) {
        lines.append(lines.back().repeated(kCellCharacterLimit / lines.back().size() + 1));
    }
    return lines;
}

void FillList(RowList& list, const QString& source, const QStringList& results,
              const QString& caption, const Choices& choices) {
    if (choices.twoColumns) {
        list.appendColumn(u"Source Filename"_s, 3000);
    }
    list.appendColumn(caption, 4400);
    const QString* path = choices.twoColumns ? &source : nullptr;
    for (const QString& result : results) {
        if (choices.asUtf8) {
            list.appendResultUtf8(result.toUtf8(), path, false);
        } else {
            list.appendResult(result, path, false);
        }
    }
    for (qsizetype i = 1; choices.uncheckEveryOther && i < list.size(); i += 2) {
        list.setChecked(i, false);
    }
}

// A cell may hold less than its text only when the text does not fit: then it holds a start of
// it that no half character ends, and that is not shorter than what fits when every unit takes
// the most a unit can (an escape, and the "_x005F_" of an escape-like text before it).
bool IsCellCut(const QString& got, const QString& text) {
    constexpr qsizetype kMostPerUnit = 13;
    return got.size() < text.size() && text.startsWith(got) &&
           !(!got.isEmpty() && got.back().isHighSurrogate() && text[got.size()].isLowSurrogate()) &&
           (got.size() + 1) * kMostPerUnit > kCellCharacterLimit;
}

// Compares the sheet with the list: the captions, then each row's cells or, for a row whose
// check mark is off, an empty row. Answers how many cells were cut.
qsizetype CompareSheet(const StrictWorkbook& book, const RowList& list) {
    if (book.rows.size() > list.size() + 1) {
        Disagree("the sheet has more rows than the list");
    }
    qsizetype cut = 0;
    auto compare = [&](qsizetype sheetRow, int column, const QString& text) {
        const QString got = book.cell(sheetRow, column);
        if (got == text) {
            return;
        }
        if (!IsCellCut(got, text)) {
            Disagree("a cell reads back as another text", got, text);
        }
        ++cut;
    };
    for (int k = 0; k < list.columnTotal(); ++k) {
        compare(0, k, list.column(k).caption);
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        for (int k = 0; k < list.columnTotal(); ++k) {
            compare(i + 1, k, list.isChecked(i) ? list.cellText(i, k) : QString());
        }
    }
    return cut;
}

}  // namespace

void CheckWorkbook(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const Choices choices(input.byte());
    const QString kept = PathFromNativeBytes(input.take(input.byte()));
    const QString source = choices.shownName ? ShownPath(kept) : kept;
    QString caption;
    const QStringList results = ResultsOf(input.rest(), choices, caption);
    RowList list;
    FillList(list, source, results, caption, choices);
    NoEventYield events;
    WorkbookSummary summary;
    try {
        summary = WriteResultsWorkbook(list, WorkbookPath(), events);
    } catch (const Failure& failure) {
        Disagree("the workbook was not written", failure.description());
    }
    const StrictWorkbook book = ReadWorkbookStrictly(WorkbookPath());
    if (!book.problem.isEmpty()) {
        Disagree("a workbook spreadsheet programs refuse", book.problem);
    }
    if (CompareSheet(book, list) != summary.cellsShortened || summary.rowsLeftOut != 0) {
        Disagree("the cells said to be shortened are not those cut");
    }
}

}  // namespace tallowin::fuzz
