#include "extract/extractionrun.h"

#include <optional>
#include <type_traits>

#include "core/errortrap.h"
#include "core/failure.h"
#include "core/lines.h"
#include "core/paths.h"
#include "core/textdecoding.h"
#include "extract/commandtable.h"
#include "extract/csvinput.h"
#include "extract/inputwalk.h"
#include "extract/longlines.h"
#include "extract/resultsink.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

constexpr int kSourceFilenameTwips = 3000;
constexpr int kExtractionResultsTwips = 4400;
constexpr int kResultsTwips = 7000;

// The statements of a line command, numbered as its error reports name them.
struct LineCommandSteps {
    static constexpr int kBusy = 100;
    static constexpr int kClearFirst = 102;  // "Extract All Lines": before its checks
    static constexpr int kTexts = 104;
    static constexpr int kNoFiles = 106;
    static constexpr int kNoFilesRefusal = 108;
    static constexpr int kClear = 110;
    static constexpr int kColumns = 112;
    static constexpr int kShare = 114;
    static constexpr int kRow = 116;
    static constexpr int kShowFile = 118;
    static constexpr int kRead = 120;
    static constexpr int kTest = 122;
    static constexpr int kGive = 124;
};

}  // namespace

QString InputFileAt(InputFiles& files, qsizetype index) {
    // Files can be removed while a run yields; a row that is gone is a failed step.
    RowList& list = files.inputFileList();
    if (index >= list.size()) {
        throw Failure(u"The file list no longer has a row "_s + QString::number(index + 1));
    }
    return list.text(index);
}

void ShowShareOfFilesBegun(InputFiles& files, ProgressDisplay& progress, qsizetype index) {
    const qsizetype now = qMax<qsizetype>(1, files.inputFileList().size());
    progress.setProgressValue(double(index + 1) / double(now) * 100.0);
}

void ShowProcessingFile(ProgressDisplay& progress, const QString& path) {
    progress.setProgressText(u"Processing: "_s + GetFilenameFromPath(path));
}

void ShowProcessingMember(ProgressDisplay& progress, const QString& path, const QString& member) {
    const QString archive = path.first(path.size() - member.size() - 1);
    progress.setProgressText(u"Processing: "_s + GetFilenameFromPath(archive) + u'/' + member);
}

void AddResult(Results& results, const RunDescription& options, QStringView candidate,
               const QString& path) {
    results.resultTable().appendResult(candidate, options.showSourceFilename ? &path : nullptr,
                                       options.removeDuplicates);
}

void SetUpResultColumns(Results& results, bool showSourceFilename, bool records) {
    RowList& table = results.resultTable();
    if (records) {
        table.beginRecordColumns(showSourceFilename, kSourceFilenameCaption, kSourceFilenameTwips);
        return;
    }
    table.clearColumns();
    if (showSourceFilename) {
        table.appendColumn(kSourceFilenameCaption, kSourceFilenameTwips);
        table.appendColumn(kExtractionResultsCaption, kExtractionResultsTwips);
    } else {
        table.appendColumn(kResultsCaption, kResultsTwips);
    }
}

namespace {

// Runs a line command's test over the blocks of one file and hands what it accepts to the sink.
// Lines are looked at one by one in decoded text; in bytes, a test that searches bytes only
// visits the lines it finds, and accepted lines that are valid UTF-8 go out as they are.
class LineScan final {
public:
    LineScan(ErrorTrap& trap, ResultSink& sink, EventYield& events, LineTest* test,
             const LiveRun& run, QString location)
        : m_trap(trap),
          m_sink(sink),
          m_events(events),
          m_test(test),
          m_run(run),
          m_location(std::move(location)) {}

    void scan(const TextBlock& block, const QString& path, const InputAtHand& input) {
        if (block.isBytes && !block.fileIsEmpty) {
            QByteArrayView bytes = block.bytes;
            if (block.continuesLine || block.endsInsideLine) {
                bytes = scanLongLine(bytes, block, path, input);
            }
            scanBytes(bytes, path);
            if (numbersLines()) {
                m_firstLineOfBlock += CountLineEnds(bytes);
            }
        } else {
            QStringView text = block.text;
            if (block.continuesLine || block.endsInsideLine) {
                text = scanLongLine(text, block, path, input);
            }
            m_textLine = m_firstLineOfBlock;
            scanText(text, block.fileIsEmpty, path);
            if (numbersLines()) {
                m_firstLineOfBlock += CountLineEnds(text);
            }
        }
    }

    // A new input begins.
    void reset() {
        m_joiner.reset();
        m_firstLineOfBlock = 1;
    }

private:
    // Lines are counted only for a test that can leave one undecided, which is then named.
    bool numbersLines() const { return m_test != nullptr && m_test->mayLeaveUndecided(); }

    // The part of `data` that belongs to a line given in pieces; answers the rest of the
    // block, whole lines. Every line is a result when there is no test: its pieces are joined.
    // Otherwise they are searched one by one, keeping nothing, and a line that turns out to be
    // a result is read again from the file.
    template <typename View>
    View scanLongLine(View data, const TextBlock& block, const QString& path,
                      const InputAtHand& input) {
        if (m_test == nullptr) {
            auto giveLine = [&](View line) {
                giveWhole(line, path);
                return true;
            };
            bool going = true;
            return data.sliced(m_joiner.takeLongLine(data, block, m_sink, giveLine, going));
        }
        if (!block.continuesLine) {
            m_longLineStart = block.offset;
            m_longLine.begin(m_test->searchedText());
        }
        if (block.endsInsideLine) {
            m_longLine.add(data);
            return {};
        }
        const ByteLine last = LineStartingAt(data, 0);
        m_longLine.add(data.first(last.end));
        const LineMatch match = m_longLine.finish();
        if (match == LineMatch::Undecided) {
            reportUndecided(m_firstLineOfBlock, path, m_longLine.tooLong());
        } else if ((match == LineMatch::Yes) == m_test->keepsContaining()) {
            giveAgain(input, block.continuedLineEnd, path);
        }
        ++m_firstLineOfBlock;
        return data.sliced(last.next);
    }

    void giveWhole(QByteArrayView line, const QString& path) {
        give(line, {0, line.size(), line.size()}, false, path);
    }
    void giveWhole(QStringView line, const QString& path) {
        m_trap.step(LineCommandSteps::kGive, [&] { m_sink.result(line, path); });
    }

    // The long line that ends at `end` is read again and given, if it fits among the results.
    void giveAgain(const InputAtHand& input, qint64 end, const QString& path) {
        m_trap.step(LineCommandSteps::kGive, [&] {
            if (!m_sink.roomFor(end - m_longLineStart)) {
                return;
            }
            const std::optional<InputText> line = input.textBetween(m_longLineStart, end);
            if (!line) {
                return;
            }
            if (line->isUtf8) {
                m_sink.result(QByteArrayView(line->utf8), path);
            } else if (m_sink.roomFor(2 * line->text.size())) {
                m_sink.result(QStringView(line->text), path);
            }
        });
    }

    // Yields, then lets the test take its input anew; answers whether it changed.
    bool yield() {
        m_events.yield();
        return m_test != nullptr && m_test->refresh(m_run);
    }

    void scanText(QStringView text, bool fileIsEmpty, const QString& path) {
        ForEachTextLine(text, fileIsEmpty, [&](QStringView line) {
            yield();
            if (m_test == nullptr ||
                m_trap.test(LineCommandSteps::kTest, [&] { return m_test->accepts(line); })) {
                m_trap.step(LineCommandSteps::kGive, [&] { m_sink.result(line, path); });
            } else if (m_test->lastLineUndecided()) {
                reportUndecided(m_textLine, path);
            }
            ++m_textLine;
        });
    }

    // A line the test could not decide: no result, told as a problem that names it.
    void reportUndecided(qint64 lineNumber, const QString& path, bool tooLong = false) {
        const QString line = u"line "_s + QString::number(lineNumber) + u" of "_s + path;
        m_sink.problem(tooLong
                           ? u"Cannot search "_s + line +
                                 u" as a whole word or by a regular expression: it is longer "
                                 u"than "_s +
                                 QString::number(LongLineSearch::kMostJoinedBytes >> 20) + u" MB"_s
                           : u"The regular expression needs too much work on "_s + line,
                       m_location, LineCommandSteps::kTest);
    }
    // The same for a line of the block being searched as bytes, which starts at `start`.
    void reportUndecided(QByteArrayView bytes, qsizetype start, const QString& path) {
        reportUndecided(m_firstLineOfBlock + CountLineEnds(bytes.first(start)), path);
    }

    // `valid`: the whole block is known to be valid UTF-8.
    void give(QByteArrayView bytes, const ByteLine& span, bool valid, const QString& path) {
        const QByteArrayView line = bytes.sliced(span.start, span.end - span.start);
        if (valid || IsValidUtf8(line)) {
            m_trap.step(LineCommandSteps::kGive, [&] { m_sink.result(line, path); });
        } else {
            const QString decoded = DecodeSystemCodePage(line);
            m_trap.step(LineCommandSteps::kGive,
                        [&] { m_sink.result(QStringView(decoded), path); });
        }
    }

    // The rest of a block, from line start `at`, as decoded text.
    void scanRestDecoded(QByteArrayView bytes, qsizetype at, const QString& path) {
        m_decoded = DecodeSystemCodePage(bytes.sliced(at));
        m_textLine = m_firstLineOfBlock + CountLineEnds(bytes.first(at));
        scanText(m_decoded, false, path);
    }

    void scanBytes(QByteArrayView bytes, const QString& path) {
        const qsizetype size = bytes.size();
        if (m_test == nullptr) {
            // Every line goes out: one check of the whole block saves one per line.
            const bool valid = IsValidUtf8(bytes);
            for (qsizetype at = 0; at < size;) {
                const ByteLine span = LineStartingAt(bytes, at);
                m_events.yield();
                give(bytes, span, valid, path);
                at = span.next;
            }
            return;
        }
        if (!m_test->searchesBytes() || (yield() && !m_test->searchesBytes())) {
            scanRestDecoded(bytes, 0, path);
            return;
        }
        qsizetype at = 0;
        ByteLine hit;
        bool haveHit = m_test->nextContaining(bytes, at, hit);
        // Lines kept by not containing are most of the block: one check of it saves one a line.
        const bool valid = !m_test->keepsContaining() && IsValidUtf8(bytes);
        if (m_test->keepsContaining()) {
            while (haveHit) {
                if (m_test->lastLineUndecided()) {
                    reportUndecided(bytes, hit.start, path);
                } else {
                    give(bytes, hit, false, path);
                }
                at = hit.next;
                if (yield() && !m_test->searchesBytes()) {
                    if (at < size) {
                        scanRestDecoded(bytes, at, path);
                    }
                    return;
                }
                haveHit = at < size && m_test->nextContaining(bytes, at, hit);
            }
            return;
        }
        while (at < size) {
            if (haveHit && hit.start == at) {
                if (m_test->lastLineUndecided()) {
                    reportUndecided(bytes, hit.start, path);
                }
                at = hit.next;
                haveHit = at < size && m_test->nextContaining(bytes, at, hit);
                continue;
            }
            const ByteLine span = LineStartingAt(bytes, at);
            give(bytes, span, valid, path);
            at = span.next;
            if (yield()) {
                if (!m_test->searchesBytes()) {
                    if (at < size) {
                        scanRestDecoded(bytes, at, path);
                    }
                    return;
                }
                haveHit = at < size && m_test->nextContaining(bytes, at, hit);
            }
        }
    }

    ErrorTrap& m_trap;
    ResultSink& m_sink;
    EventYield& m_events;
    LineTest* m_test;
    const LiveRun& m_run;
    QString m_location;
    QString m_decoded;
    // The number of the first line of the block being scanned (1 for an input's first), and of
    // the line of decoded text being tested.
    qint64 m_firstLineOfBlock = 1;
    qint64 m_textLine = 1;
    // A line given in pieces: joined when every line is a result, else searched.
    LineJoiner m_joiner;
    LongLineSearch m_longLine;
    qint64 m_longLineStart = 0;
};

// Runs a line command's test over the records of CSV inputs, as decoded text: the test sees
// each record's searched text, and the records it accepts go to the sink in the run's columns.
class RecordScan final {
public:
    RecordScan(ErrorTrap& trap, ResultSink& sink, EventYield& events, LineTest* test,
               const LiveRun& run, const QString& location)
        : m_trap(trap),
          m_sink(sink),
          m_events(events),
          m_test(test),
          m_run(run),
          m_location(location),
          m_input(sink, run.current(), location, LineCommandSteps::kTest, test != nullptr) {}

    void reset(const QString& path) {
        m_path = path;
        m_joiner.reset();
        m_input.beginInput(path);
    }
    bool scan(const TextBlock& block) {
        return m_input.addBlock(block, m_joiner,
                                [&](const CsvRecord& record) { return take(record); });
    }
    void finish() {
        m_input.endInput([&](const CsvRecord& r) { return take(r); });
    }
    bool refused() const { return m_input.refused(); }

private:
    bool take(const CsvRecord& record) {
        m_events.yield();
        if (m_test != nullptr) {
            m_test->refresh(m_run);
        }
        if (m_test == nullptr || m_trap.test(LineCommandSteps::kTest,
                                             [&] { return m_test->accepts(record.searched); })) {
            m_trap.step(LineCommandSteps::kGive, [&] { m_input.give(record); });
        } else if (m_test->lastLineUndecided()) {
            m_sink.problem(u"The regular expression needs too much work on record "_s +
                               QString::number(record.number) + u" of "_s + m_path,
                           m_location, LineCommandSteps::kTest);
        }
        return !m_sink.stopped();
    }

    ErrorTrap& m_trap;
    ResultSink& m_sink;
    EventYield& m_events;
    LineTest* m_test;
    const LiveRun& m_run;
    QString m_location;
    QString m_path;
    LineJoiner m_joiner;
    CsvInput m_input;
};

}  // namespace

bool RunOpening::begin(int line) {
    if (m_trap.test(line,
                    [&] { return (m_context.busy != nullptr && *m_context.busy) || m_refused; })) {
        return false;
    }
    if (m_context.busy != nullptr) {
        *m_context.busy = true;
    }
    m_began = true;
    return true;
}

bool RunOpening::refuses(int testLine, int refusalLine, bool lacking, const QString& message) {
    // Told within the test itself where the command has no statement of its own for it.
    if (refusalLine == 0) {
        return !m_trap.test(testLine, [&] {
            if (lacking) {
                m_sink.refusal(message);
                return false;
            }
            return true;
        });
    }
    if (!m_trap.test(testLine, [&] { return lacking; })) {
        return false;
    }
    m_trap.step(refusalLine, [&] { m_sink.refusal(message); });
    return true;
}

bool RunOpening::refusesWithoutFiles(int testLine, int refusalLine) {
    const bool refused =
        refuses(testLine, refusalLine, m_context.host.inputFileList().isEmpty(), kNoFilesMessage);
    m_context.pastFileCheck = !refused;
    return refused;
}

void RunOpening::clearRows(int line) {
    m_trap.step(line, [&] { m_sink.clear(); });
}

void RunOpening::setUpColumns(int line) {
    m_trap.step(line, [&] {
        const RunDescription& run = m_context.run.current();
        SetUpResultColumns(m_context.host, run.showSourceFilename,
                           run.fields && EntryOf(run.command).readsRecords);
    });
}

void RunOpening::end() {
    if (m_began && m_context.busy != nullptr) {
        *m_context.busy = false;
    }
}

void ExtractionRun(ExtractionContext& context, const LineCommand& command) {
    using Steps = LineCommandSteps;
    ExtractionHost& host = context.host;
    Platform& platform = context.platform;
    RunSink sink(context);
    SinkReporter reporter(*sink);
    ErrorTrap trap(reporter, command.location);
    RunOpening opening(context, trap, *sink, sink.refused());

    if (!opening.begin(Steps::kBusy)) {
        return;
    }
    if (command.clearRowsBeforeChecks) {
        opening.clearRows(Steps::kClearFirst);
    }
    if (command.lacksTexts &&
        opening.refuses(Steps::kTexts, 0, command.lacksTexts(context.run.current()),
                        command.lacksTextsMessage)) {
        opening.end();
        return;
    }
    if (command.unusableText) {
        const QString refusal = command.unusableText(context.run.current());
        if (opening.refuses(Steps::kTexts, 0, !refusal.isEmpty(), refusal)) {
            opening.end();
            return;
        }
    }
    if (opening.refusesWithoutFiles(Steps::kNoFiles, Steps::kNoFilesRefusal)) {
        opening.end();
        return;
    }
    if (!command.clearRowsBeforeChecks) {
        opening.clearRows(Steps::kClear);
    }
    opening.setUpColumns(Steps::kColumns);

    if (command.test != nullptr) {
        // The test takes its text once before the first file, then after every yield.
        command.test->refresh(context.run);
    }
    LineScan scan(trap, *sink, platform.events, command.test, context.run, command.location);
    const RunDescription& run = context.run.current();
    std::optional<RecordScan> records;
    if (run.fields && EntryOf(run.command).readsRecords) {
        records.emplace(trap, *sink, platform.events, command.test, context.run, command.location);
    }
    FileWalk walk;

    walk.shareStep = Steps::kShare;
    walk.pathStep = Steps::kRow;
    walk.readStep = Steps::kRead;
    walk.afterPath = [&](const QString* path) {
        if (path == nullptr) {
            return FileStep::Skip;
        }
        scan.reset();
        if (records) {
            records->reset(*path);
        }
        trap.step(Steps::kShowFile, [&] { ShowProcessingFile(host, *path); });
        platform.events.yield();
        host.setBusyPointer(true);
        return FileStep::Read;
    };
    walk.beforeMember = [&](const QString& path, const QString& member) {
        trap.step(Steps::kShowFile, [&] { ShowProcessingMember(host, path, member); });
        scan.reset();
        if (records) {
            records->reset(path);
        }
    };
    walk.onBlock = [&](const TextBlock& block, const QString& path, const InputAtHand& input) {
        if (records) {
            return records->scan(block);
        }
        scan.scan(block, path, input);
        return true;
    };
    if (records) {
        walk.afterBlocks = [&](const QString&) { records->finish(); };
        walk.afterFile = [&](qsizetype) { return !records->refused(); };
    }
    WalkInputFiles(context, trap, sink, walk);
    host.setBusyPointer(false);
    host.setProgressValue(0);
    host.setProgressText(kProgressRestCaption);
    opening.end();
}

void ExtractAllLines(ExtractionContext& context, const QString& location) {
    LineCommand command;
    command.location = location;
    command.clearRowsBeforeChecks = true;
    ExtractionRun(context, command);
}

}  // namespace tallowin
