/*
 * Runs "Extract Lines By Number:": it turns a comma-separated list into numbers and keeps, from
 * each input, the lines or CSV records those numbers name. ExtractLinesByNumber opens the run and
 * converts the list once. It then builds one WantedLines and lets WalkInputFiles drive the
 * FileWalk callbacks. Each input restarts the count, its blocks go through TakeWantedLines until
 * no wanted line is left, and afterBlocks gives the kept lines in the order of the list. With "CSV
 * fields", a CsvInput gathers records, and TakeRecord counts them in place of lines.
 */
#include "extract/linesbynumber.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "core/errortrap.h"
#include "core/failure.h"
#include "core/lines.h"
#include "core/textdecoding.h"
#include "extract/csvinput.h"
#include "extract/inputwalk.h"
#include "extract/linecommands.h"
#include "extract/longlines.h"
#include "extract/resulttablegate.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

// LeadingNumericValue skips these anywhere in the text, not only at its start, so "1 2x" reads as
// 12.
bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// `position` counts from 0 and the message counts from 1; the piece is quoted untrimmed.
QString DescribePiece(QStringView piece, qsizetype position) {
    return u"Piece "_s + QString::number(position + 1) + u" of the line number list, \""_s +
           piece.toString() + u"\","_s;
}

// Rounds the digits of a whole part and a fraction, both without sign, to the nearest whole
// number, an exact half going to the even neighbour. Answers nothing above `limit`.
std::optional<qint64> RoundDigits(QStringView whole, QStringView fraction, qint64 limit) {
    // Checking against `limit` after every digit keeps `value` small enough that the next `* 10`
    // cannot overflow qint64.
    qint64 value = 0;
    for (QChar digit : whole) {
        value = value * 10 + (digit.unicode() - u'0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    // Only the first fraction digit and whether any later digit is non-zero matter: "2.5" gives 2,
    // "3.5" gives 4, "2.51" gives 3.
    if (!fraction.isEmpty()) {
        const char16_t first = fraction.front().unicode();
        bool more = false;
        for (QChar digit : fraction.sliced(1)) {
            more = more || digit != u'0';
        }
        const bool up = first > u'5' || (first == u'5' && (more || value % 2 != 0));
        value += up ? 1 : 0;
    }
    // Rounding up can pass the limit, as "2147483647.6" does.
    return value > limit ? std::nullopt : std::optional<qint64>(value);
}

}  // namespace

// When the conversion step failed, `number` was never set, so the piece's leading numeric value
// stands in, e.g. "7abc" gives 7.
double LineNumberEntry::value() const {
    return number ? double(*number) : LeadingNumericValue(piece);
}

QStringList SplitLineNumberList(const QString& text) {
    return text.split(u',');
}

// Accepts one sign, then digits with at most one point. "5." and ".5" pass (".5" rounds to 0),
// while "." and "1.2.3" fail. Every failure is thrown as a Failure.
qint32 ConvertLineNumber(QStringView piece, qsizetype position) {
    const QStringView trimmed = piece.trimmed();
    if (trimmed.isEmpty()) {
        throw Failure(u"Piece "_s + QString::number(position + 1) +
                      u" of the line number list is empty."_s);
    }
    QStringView rest = trimmed;
    const bool negative = rest.front() == u'-';
    if (negative || rest.front() == u'+') {
        rest = rest.sliced(1);
    }
    const qsizetype point = rest.indexOf(u'.');
    const QStringView whole = point < 0 ? rest : rest.first(point);
    const QStringView fraction = point < 0 ? QStringView() : rest.sliced(point + 1);
    const bool digitsOnly = std::all_of(whole.begin(), whole.end(), IsDigit) &&
                            std::all_of(fraction.begin(), fraction.end(), IsDigit);
    if (!digitsOnly || whole.size() + fraction.size() == 0) {
        throw Failure(DescribePiece(piece, position) + u" is not a number."_s);
    }
    // The negative side allows one more, so "-2147483648" fits qint32 and "-0" gives 0.
    const qint64 limit = negative ? -qint64(std::numeric_limits<qint32>::min())
                                  : qint64(std::numeric_limits<qint32>::max());
    const std::optional<qint64> magnitude = RoundDigits(whole, fraction, limit);
    if (!magnitude) {
        throw Failure(DescribePiece(piece, position) + u" is outside the range "_s +
                      QString::number(std::numeric_limits<qint32>::min()) + u" to "_s +
                      QString::number(std::numeric_limits<qint32>::max()) + u'.');
    }
    return qint32(negative ? -*magnitude : *magnitude);
}

// Gathers an optional sign and then digits and one point, stops at any other character, and
// answers 0 when nothing parses. For example "1.2.3" gives 1.2, and "-" gives 0.
double LeadingNumericValue(QStringView text) {
    QByteArray number;
    bool point = false;
    for (QChar c : text) {
        if (IsBlank(c)) {
            continue;
        }
        // A sign only counts before anything else was gathered; "+-3" stops at the minus and
        // answers 0.
        if (number.isEmpty() && (c == u'-' || c == u'+')) {
            number.append(char(c.unicode()));
        } else if (IsDigit(c) || (c == u'.' && !point)) {
            point = point || c == u'.';
            number.append(char(c.unicode()));
        } else {
            break;
        }
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0.0;
}

namespace {

// The statements of "Extract Lines By Number:", numbered as its error reports name them.
struct NumberSteps {
    static constexpr int kBusy = 100;
    static constexpr int kNoList = 102;
    static constexpr int kNoListRefusal = 104;
    static constexpr int kNoFiles = 106;
    static constexpr int kNoFilesRefusal = 108;
    static constexpr int kClear = 110;
    static constexpr int kColumns = 112;
    static constexpr int kPointer = 114;
    static constexpr int kSplit = 116;
    static constexpr int kConvert = 118;
    static constexpr int kShare = 120;
    static constexpr int kRow = 122;
    static constexpr int kShowFile = 124;
    static constexpr int kRead = 126;
    static constexpr int kGive = 128;
};

// The number of each piece of the list, in order; a piece that is no number counts as 0 and
// is reported at its step.
std::vector<double> ConvertedNumbers(ErrorTrap& trap, const QString& numberList) {
    std::vector<LineNumberEntry> entries;
    trap.step(NumberSteps::kSplit, [&] {
        for (QString& piece : SplitLineNumberList(numberList)) {
            entries.push_back({std::move(piece), std::nullopt});
        }
    });
    std::vector<double> numbers;
    for (qsizetype k = 0; k < qsizetype(entries.size()); ++k) {
        LineNumberEntry& entry = entries[size_t(k)];
        // A failed conversion is reported and the loop goes on, so every split piece still adds
        // one number, in order.
        trap.step(NumberSteps::kConvert, [&] { entry.number = ConvertLineNumber(entry.piece, k); });
        numbers.push_back(entry.value());
    }
    return numbers;
}

// The lines of one input that the numbers ask for: only those are kept, and reading stops
// after the last of them.
class WantedLines final {
public:
    explicit WantedLines(const std::vector<double>& numbers) {
        for (const double number : numbers) {
            if (number >= 1.0 && number <= 9.0e18 && std::floor(number) == number) {
                m_wanted.push_back(qint64(number));
            }
        }
        std::sort(m_wanted.begin(), m_wanted.end());
        m_wanted.erase(std::unique(m_wanted.begin(), m_wanted.end()), m_wanted.end());
    }

    // A new input starts at line 1.
    void restart() {
        m_kept.clear();
        m_lineCount = 0;
        m_nextWanted = 0;
    }
    void take(QStringView line) {
        ++m_lineCount;
        // Lines arrive in order and `m_wanted` is sorted, so only the next wanted number needs
        // checking.
        if (m_nextWanted < m_wanted.size() && m_wanted[m_nextWanted] == m_lineCount) {
            m_kept.emplace(m_lineCount, line.toString());
            ++m_nextWanted;
        }
    }
    // The line at hand counts but is no result (the header of records).
    void passOver() {
        ++m_lineCount;
        // A wanted number that lands on the passed-over line is used up without keeping anything,
        // so line() later answers null for it.
        if (m_nextWanted < m_wanted.size() && m_wanted[m_nextWanted] == m_lineCount) {
            ++m_nextWanted;
        }
    }
    // Once false, onBlock returns false and the rest of the input is not read.
    bool wantsMore() const { return m_nextWanted < m_wanted.size(); }
    // Whether the line take() gets next is one the numbers ask for.
    bool wantsNext() const {
        return m_nextWanted < m_wanted.size() && m_wanted[m_nextWanted] == m_lineCount + 1;
    }
    // The line `number` asks for, or null when the input has no such line.
    const QString* line(double number) const {
        // A number beyond the lines counted, or one whose line was never kept, gives no result.
        if (number < 1.0 || number > double(m_lineCount) || std::floor(number) != number) {
            return nullptr;
        }
        const auto found = m_kept.find(qint64(number));
        return found == m_kept.end() ? nullptr : &found->second;
    }

private:
    std::vector<qint64> m_wanted;
    std::unordered_map<qint64, QString> m_kept;
    qint64 m_lineCount = 0;
    size_t m_nextWanted = 0;
};

// Counts a record; the header is record 1.
bool TakeRecord(const CsvRecord& record, WantedLines& wanted) {
    // When record 2 comes, one line is counted before it, so the record lands at count 2.
    if (record.number == 2) {
        wanted.passOver();
    }
    wanted.take(record.text);
    return wanted.wantsMore();
}

// Counts the lines (or the records) of a block and keeps the wanted ones; false once no more
// are wanted. A line too long to read whole is joined only when it is wanted; otherwise it is
// counted. Records are joined whole.
bool TakeWantedLines(const TextBlock& block, WantedLines& wanted, LineJoiner& joiner,
                     ResultSink& sink, CsvInput* records) {
    if (records != nullptr) {
        return records->addBlock(
            block, joiner, [&](const CsvRecord& record) { return TakeRecord(record, wanted); });
    }
    auto take = [&](QStringView line) {
        wanted.take(line);
        return true;
    };
    QStringView text = block.text;
    // A long line not wanted is never joined. A piece ending inside it is passed over, and the
    // block where it ends counts it once with empty text and skips to the next line.
    if (block.continuesLine || block.endsInsideLine) {
        if (wanted.wantsNext()) {
            bool going = true;
            // takeLongLine answers how far into this block the joined line reached, and the rest
            // of the block is then split as usual.
            text = text.sliced(joiner.takeLongLine(text, block, sink, take, going));
        } else if (block.endsInsideLine) {
            return true;
        } else {
            wanted.take(QStringView());
            text = text.sliced(LineStartingAt(text, 0).next);
        }
    }
    ForEachTextLine(text, block.fileIsEmpty, take);
    return wanted.wantsMore();
}

}  // namespace

void ExtractLinesByNumber(ExtractionContext& context, const QString& location) {
    using Steps = NumberSteps;
    ExtractionHost& host = context.host;
    Platform& platform = context.platform;
    // Declared first, so it is destroyed last, after the opening, trap and gate. Its destructor
    // ends the operation and only then tells of any memory shortage.
    RunSink sink(context);
    SinkReporter reporter(*sink);
    ResultTableGate table(host, reporter);
    ErrorTrap trap(table, location);
    RunOpening opening(context, trap, *sink, sink.refused());
    const QString numberList = context.run.current().numbers;

    // Returns without end(), unlike the refusals below.
    if (!opening.begin(Steps::kBusy)) {
        return;
    }
    // Only an empty list is refused here. A list of blanks or commas passes, and its empty pieces
    // are reported at kConvert.
    if (opening.refuses(Steps::kNoList, Steps::kNoListRefusal, numberList.isEmpty(),
                        kFillOutTextMessage) ||
        opening.refusesWithoutFiles(Steps::kNoFiles, Steps::kNoFilesRefusal)) {
        opening.end();
        return;
    }
    opening.clearRows(Steps::kClear);
    opening.setUpColumns(Steps::kColumns);
    trap.step(Steps::kPointer, [&] { host.setBusyPointer(true); });

    // A bad piece is reported but the run goes on; its value (0 or a leading number) normally
    // selects no line.
    const std::vector<double> numbers = ConvertedNumbers(trap, numberList);
    WantedLines wanted(numbers);

    FileWalk walk;
    walk.shareStep = Steps::kShare;
    walk.pathStep = Steps::kRow;
    walk.readStep = Steps::kRead;
    walk.decodeBytes = true;
    LineJoiner joiner;
    // With "CSV fields", records are counted instead of lines, the header being record 1.
    std::optional<CsvInput> records;
    if (context.run.current().fields) {
        records.emplace(*sink, context.run.current(), location, Steps::kGive);
    }
    const auto beginInput = [&](const QString& path) {
        wanted.restart();
        if (records) {
            joiner.reset();
            records->beginInput(path);
        }
    };
    walk.afterPath = [&](const QString* path) {
        // A row that is gone skips the file.
        if (path == nullptr) {
            return FileStep::Skip;
        }
        trap.step(Steps::kShowFile, [&] { ShowProcessingFile(host, *path); });
        table.yield(platform.events);
        beginInput(*path);
        return FileStep::Read;
    };
    walk.beforeMember = [&](const QString& path, const QString& member) {
        trap.step(Steps::kShowFile, [&] { ShowProcessingMember(host, path, member); });
        beginInput(path);
    };
    // Returning false ends this input early, once every wanted line is kept.
    walk.onBlock = [&](const TextBlock& block, const QString&, const InputAtHand&) {
        return TakeWantedLines(block, wanted, joiner, *sink, records ? &*records : nullptr);
    };
    walk.afterBlocks = [&](const QString& path) {
        // Records still held by the CsvInput when the input ends are counted here, unless nothing
        // more is wanted.
        if (records && wanted.wantsMore()) {
            records->endInput([&](const CsvRecord& record) { return TakeRecord(record, wanted); });
        }
        for (const double number : numbers) {
            table.yield(platform.events);
            table.setEnabled(false);
            trap.step(Steps::kGive, [&] {
                if (const QString* line = wanted.line(number)) {
                    if (records) {
                        records->giveKept(*line);
                    } else {
                        sink->result(QStringView(*line), path);
                    }
                }
            });
            table.setEnabled(true);
        }
        // Frees the kept lines before the next input.
        wanted.restart();
    };
    if (records) {
        // A CSV input that refuses ends the walk after the current file.
        walk.afterFile = [&](qsizetype) { return !records->refused(); };
    }
    WalkInputFiles(context, trap, sink, walk);
    // Runs after the walk however it ended: it applies the table's changes, then resets the
    // pointer and the progress.
    table.apply();
    host.setBusyPointer(false);
    host.setProgressValue(0);
    host.setProgressText(kProgressRestCaption);
    opening.end();
}

}  // namespace tallowin
