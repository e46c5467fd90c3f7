#include "extract/textsets.h"

#include <optional>
#include <type_traits>

#include "core/blockreader.h"
#include "core/errortrap.h"
#include "core/failure.h"
#include "core/fileopen.h"
#include "core/paths.h"
#include "core/textdecoding.h"
#include "extract/csvinput.h"
#include "extract/inputwalk.h"
#include "extract/longlines.h"
#include "extract/resulttablegate.h"
#include "extract/textsetmatcher.h"

using namespace Qt::StringLiterals;

namespace tallowin {

namespace {

bool HoldsMoreThanBlanks(QStringView line) {
    for (QChar c : line) {
        if (c != u' ') {
            return true;
        }
    }
    return false;
}

void SetFirstColumnCaption(Results& results, const QString& caption) {
    RowList& table = results.resultTable();
    if (table.columnTotal() == 0) {
        throw Failure(u"The results table has no column to head"_s);
    }
    table.setColumnCaption(kFirstColumn, caption);
}

// The statements of "Start Extracting" of the text-set window, numbered as its error reports
// name them.
struct TextSetSteps {
    static constexpr int kBusy = 100;
    static constexpr int kNoFiles = 102;
    static constexpr int kNoFilesRefusal = 104;
    static constexpr int kPointer = 106;
    static constexpr int kLastItem = 108;
    static constexpr int kNoItems = 110;
    static constexpr int kNoItemsPointerBack = 112;
    static constexpr int kNoItemsRefusal = 114;
    static constexpr int kClear = 116;
    static constexpr int kColumns = 118;
    static constexpr int kRow = 120;
    static constexpr int kCaption = 122;
    static constexpr int kFilePointer = 124;
    static constexpr int kRead = 126;
    static constexpr int kMatch = 128;
    static constexpr int kGive = 130;
    static constexpr int kPointerBack = 132;
    static constexpr int kCaptionBack = 134;
};

// One run of "Start Extracting" of the text-set window.
class TextSetRun final {
public:
    TextSetRun(ExtractionContext& context, const QString& location)
        : m_context(context),
          m_host(context.host),
          m_platform(context.platform),
          m_pointer(context.busyPointer()),
          m_sink(context),
          m_sinkReporter(*m_sink),
          m_gate(context.host, m_sinkReporter),
          m_trap(m_gate, location),
          m_location(location) {}

    void run();

private:
    void scanFiles();
    void beginInput(const QString& path);
    bool scanLines(const TextBlock& block, const QString& path);
    template <typename Text, typename Give>
    bool matchAndGive(Text text, Give give);
    bool takeRecord(const CsvRecord& record);
    template <typename Line>
    const std::vector<qsizetype>& matchingItems(Line line);
    void giveLine(QStringView line, size_t times, const QString& path);
    void giveLine(QByteArrayView line, size_t times, const QString& path);

    ExtractionContext& m_context;
    ExtractionHost& m_host;
    Platform& m_platform;
    BusyIndicator& m_pointer;
    RunSink m_sink;
    SinkReporter m_sinkReporter;
    ResultTableGate m_gate;
    ErrorTrap m_trap;
    QString m_location;

    // With "CSV fields": the inputs' records, matched instead of lines.
    std::optional<CsvInput> m_records;
    qsizetype m_lastItem = -1;  // fixed for the whole run
    LineJoiner m_joiner;        // a line too long to read whole is joined before it is matched
    TextSetMatcher m_matcher;
    quint64 m_matcherRevision = 0;
    bool m_matcherBuilt = false;
};

void TextSetRun::run() {
    using Steps = TextSetSteps;
    RunOpening opening(m_context, m_trap, *m_sink, m_sink.refused());
    if (!opening.begin(Steps::kBusy)) {
        return;
    }
    if (opening.refusesWithoutFiles(Steps::kNoFiles, Steps::kNoFilesRefusal)) {
        opening.end();
        return;
    }
    m_trap.step(Steps::kPointer, [&] { m_pointer.setBusyPointer(true); });
    m_trap.step(Steps::kLastItem, [&] { m_lastItem = m_context.run.current().items.size() - 1; });
    QString headerAfterRun;
    if (m_trap.test(Steps::kNoItems, [&] { return m_lastItem < 0; })) {
        m_trap.step(Steps::kNoItemsPointerBack, [&] { m_pointer.setBusyPointer(false); });
        m_trap.step(Steps::kNoItemsRefusal, [&] { m_sink->refusal(kFillOutItemsMessage); });
    } else {
        opening.clearRows(Steps::kClear);
        m_trap.step(Steps::kColumns, [&] {
            const RunDescription& run = m_context.run.current();
            SetUpResultColumns(m_host, run.showSourceFilename, run.fields);
            // Records name their columns by their fields: no caption shows the file at hand.
            if (!run.fields) {
                headerAfterRun = m_host.resultTable().column(kFirstColumn).caption;
            }
        });
        if (m_context.run.current().fields) {
            m_records.emplace(*m_sink, m_context.run.current(), m_location, Steps::kMatch);
        }
        scanFiles();
    }
    m_gate.setEnabled(true);
    m_gate.apply();
    m_trap.step(Steps::kPointerBack, [&] { m_pointer.setBusyPointer(false); });
    if (!headerAfterRun.isEmpty()) {
        m_trap.step(Steps::kCaptionBack, [&] { SetFirstColumnCaption(m_host, headerAfterRun); });
    }
    opening.end();
}

void TextSetRun::scanFiles() {
    FileWalk walk;
    walk.pathStep = TextSetSteps::kRow;
    walk.readStep = TextSetSteps::kRead;
    walk.decodeBytes = m_records.has_value();
    walk.afterPath = [&](const QString* path) {
        if (path == nullptr) {
            return FileStep::Skip;
        }
        beginInput(*path);
        m_trap.step(TextSetSteps::kFilePointer, [&] { m_pointer.setBusyPointer(true); });
        return FileStep::Read;
    };
    walk.beforeMember = [&](const QString& path, const QString&) { beginInput(path); };
    bool ending = false;
    walk.onBlock = [&](const TextBlock& block, const QString& path, const InputAtHand&) {
        ending = !scanLines(block, path);
        return !ending;
    };
    walk.afterBlocks = [&](const QString&) {
        if (m_records) {
            m_records->endInput([&](const CsvRecord& record) { return takeRecord(record); });
        }
    };
    // When the program is ending, or the run was refused, it stops where it is.
    walk.afterFile = [&](qsizetype) { return !ending && !(m_records && m_records->refused()); };
    WalkInputFiles(m_context, m_trap, m_sink, walk);
}

void TextSetRun::beginInput(const QString& path) {
    if (m_records) {
        m_joiner.reset();
        m_records->beginInput(path);
        return;
    }
    m_trap.step(TextSetSteps::kCaption,
                [&] { SetFirstColumnCaption(m_host, kResultsLookingAtCaption + path); });
}

// Matches `text` against the items, after a yield, and calls `give(times)` with how many it
// holds; false when the program is ending.
template <typename Text, typename Give>
bool TextSetRun::matchAndGive(Text text, Give give) {
    m_gate.apply();
    m_platform.events.yield();
    if (m_context.ending()) {
        return false;
    }
    m_gate.setEnabled(false);
    const std::vector<qsizetype>* found = nullptr;
    m_trap.step(TextSetSteps::kMatch, [&] { found = &matchingItems(text); });
    if (found != nullptr && !found->empty()) {
        give(found->size());
    }
    m_gate.setEnabled(true);
    return true;
}

bool TextSetRun::takeRecord(const CsvRecord& record) {
    const auto give = [&](size_t times) {
        for (size_t n = 0; n < times; ++n) {
            m_trap.step(TextSetSteps::kGive, [&] { m_records->give(record); });
        }
    };
    return matchAndGive(record.searched, give) && !m_sink->stopped();
}

// Answers false when the program is ending and the run has to stop. A record goes to the sink
// once for every item found in its searched text, a line once for every item found in it
// (given as decoded text or as bytes of a file without a mark or a UTF-8 file).
bool TextSetRun::scanLines(const TextBlock& block, const QString& path) {
    if (m_records) {
        return m_records->addBlock(block, m_joiner,
                                   [&](const CsvRecord& record) { return takeRecord(record); });
    }
    return m_joiner.forEachLine(block, *m_sink, [&](auto line) {
        return matchAndGive(line, [&](size_t times) { giveLine(line, times, path); });
    });
}

// The line goes to the sink once for every item found in it.
void TextSetRun::giveLine(QStringView line, size_t times, const QString& path) {
    for (size_t n = 0; n < times; ++n) {
        m_trap.step(TextSetSteps::kGive, [&] { m_sink->result(line, path); });
    }
}

void TextSetRun::giveLine(QByteArrayView line, size_t times, const QString& path) {
    if (!IsValidUtf8(line)) {
        giveLine(QStringView(DecodeSystemCodePage(line)), times, path);
        return;
    }
    for (size_t n = 0; n < times; ++n) {
        m_trap.step(TextSetSteps::kGive, [&] { m_sink->result(line, path); });
    }
}

// Items are compared as the run's list stands now; the automaton is rebuilt only when the run's
// description changed. Positions past the current end of the list, after removals, match
// nothing.
template <typename Line>
const std::vector<qsizetype>& TextSetRun::matchingItems(Line line) {
    if (!m_matcherBuilt || m_context.run.revision() != m_matcherRevision) {
        const RunDescription& run = m_context.run.current();
        const QStringList& items = run.items;
        m_matcher = TextSetMatcher(items.first(qMin(m_lastItem + 1, items.size())),
                                   TextSetMatcher::Method::Fastest, run.search.matchCase,
                                   run.search.wholeWord);
        m_matcherRevision = m_context.run.revision();
        m_matcherBuilt = true;
    }
    if constexpr (std::is_same_v<Line, QByteArrayView>) {
        return m_matcher.matchingItemsInBytes(line);
    } else {
        return m_matcher.matchingItems(line);
    }
}

}  // namespace

QString JoinTextSetItems(const QStringList& items) {
    return items.join(kTextSetDelimiter);
}

QStringList SplitTextSetItems(const QString& stored) {
    if (stored.isEmpty()) {
        return {};
    }
    return stored.split(kTextSetDelimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

void MemoryTextSetList::appendItem(const QString& item) {
    m_items.append(item);
    ++m_revision;
}

void MemoryTextSetList::removeItemAt(qsizetype position) {
    m_items.removeAt(position);
    ++m_revision;
}

QStringList TextSetItems(const TextSetList& list) {
    QStringList items;
    items.reserve(list.itemCount());
    for (qsizetype k = 0; k < list.itemCount(); ++k) {
        items.append(list.itemAt(k));
    }
    return items;
}

void SaveTextSetItems(SettingsStore& settings, const TextSetList& list) {
    settings.write(kTextSetSettingsKey, JoinTextSetItems(TextSetItems(list)));
}

QStringList StoredTextSetItems(const SettingsStore& settings) {
    return SplitTextSetItems(settings.read(kTextSetSettingsKey, QString()));
}

QStringList ReadTextSetItemFile(const QString& path) {
    QStringList items;
    ForEachLineOfFile(path, [&](QStringView line) {
        if (HoldsMoreThanBlanks(line)) {
            items.append(line.toString());
        }
    });
    return items;
}

void LoadTextSetItemsFromFile(Platform& platform, TextSetList& list, const QString& path) {
    if (!FileExists(path)) {
        ShowMessage(platform, kFileNotFoundText);
        return;
    }
    for (const QString& item : ReadTextSetItemFile(path)) {
        list.appendItem(item);
    }
}

void RunTextSets(ExtractionContext& context, const QString& location) {
    TextSetRun(context, location).run();
}

}  // namespace tallowin
