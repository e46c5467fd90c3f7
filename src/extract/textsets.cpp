#include "extract/textsets.h"

#include <type_traits>

#include "core/blockreader.h"
#include "core/errortrap.h"
#include "core/failure.h"
#include "core/fileopen.h"
#include "core/paths.h"
#include "core/textdecoding.h"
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
    ListViewModel& table = results.resultTable();
    if (table.columnTotal() == 0) {
        throw Failure(u"The results table has no column to head"_s);
    }
    table.setColumnCaption(kFirstColumn, caption);
}

// One run of "Start Extracting" of the text-set window.
class TextSetRun final {
public:
    TextSetRun(ExtractionContext& context, TextSetWindow& window, const QString& location)
        : m_context(context),
          m_host(context.host),
          m_platform(context.platform),
          m_isBusy(context.isBusy),
          m_sink(context),
          m_sinkReporter(*m_sink),
          m_window(window),
          m_list(window.textSet()),
          m_gate(context.host, m_sinkReporter),
          m_trap(m_gate, location) {}

    void run();

private:
    void scanFiles();
    bool scanLines(const TextBlock& block, const QString& path);
    template <typename Line>
    const std::vector<qsizetype>& matchingItems(Line line);
    void giveLine(QStringView line, size_t times, const QString& path);
    void giveLine(QByteArrayView line, size_t times, const QString& path);

    ExtractionContext& m_context;
    ExtractionHost& m_host;
    Platform& m_platform;
    bool& m_isBusy;
    RunSink m_sink;
    SinkReporter m_sinkReporter;
    TextSetWindow& m_window;
    TextSetList& m_list;
    ResultTableGate m_gate;
    ErrorTrap m_trap;

    qsizetype m_lastItem = -1;  // fixed for the whole run
    LineJoiner m_joiner;        // a line too long to read whole is joined before it is matched
    TextSetMatcher m_matcher;
    quint64 m_matcherRevision = 0;
    bool m_matcherBuilt = false;
};

void TextSetRun::run() {
    if (m_trap.test(100, [&] { return m_isBusy || m_sink.refused(); })) {
        return;
    }
    m_isBusy = true;
    if (m_trap.test(102, [&] { return m_host.inputFileList().isEmpty(); })) {
        m_trap.step(104, [&] { m_sink->refusal(kNoFilesMessage); });
        m_isBusy = false;
        return;
    }
    m_trap.step(106, [&] { m_window.setBusyPointer(true); });
    m_trap.step(108, [&] { m_lastItem = m_list.itemCount() - 1; });
    QString headerAfterRun;
    if (m_trap.test(110, [&] { return m_lastItem < 0; })) {
        m_trap.step(112, [&] { m_window.setBusyPointer(false); });
        m_trap.step(114, [&] { m_sink->refusal(kFillOutItemsMessage); });
    } else {
        m_trap.step(116, [&] { m_sink->clear(); });
        m_trap.step(118, [&] {
            SetUpResultColumns(m_host);
            headerAfterRun = m_host.resultTable().column(kFirstColumn).caption;
        });
        scanFiles();
    }
    m_gate.setEnabled(true);
    m_gate.apply();
    m_trap.step(132, [&] { m_window.setBusyPointer(false); });
    if (!headerAfterRun.isEmpty()) {
        m_trap.step(134, [&] { SetFirstColumnCaption(m_host, headerAfterRun); });
    }
    m_trap.step(136, [&] { m_window.closeWindow(); });
    m_isBusy = false;
}

void TextSetRun::scanFiles() {
    FileWalk walk;
    walk.pathStep = 120;
    walk.readStep = 126;
    walk.afterPath = [&](const QString* path) {
        if (path == nullptr) {
            return FileStep::Skip;
        }
        m_trap.step(122, [&] { SetFirstColumnCaption(m_host, kResultsLookingAtCaption + *path); });
        m_trap.step(124, [&] { m_window.setBusyPointer(true); });
        return FileStep::Read;
    };
    walk.beforeMember = [&](const QString& path, const QString&) {
        m_trap.step(122, [&] { SetFirstColumnCaption(m_host, kResultsLookingAtCaption + path); });
    };
    bool ending = false;
    walk.onBlock = [&](const TextBlock& block, const QString& path, const InputAtHand&) {
        ending = !scanLines(block, path);
        return !ending;
    };
    // When the program is ending, the run stops where it is.
    walk.afterFile = [&](qsizetype) { return !ending; };
    WalkInputFiles(m_context, m_trap, m_sink, walk);
}

// Answers false when the program is ending and the run has to stop.
bool TextSetRun::scanLines(const TextBlock& block, const QString& path) {
    // One line, given as decoded text or as bytes of a file without a mark or a UTF-8 file;
    // false when the program is ending.
    const auto scanLine = [&](auto line) {
        m_gate.apply();
        m_platform.events.yield();
        if (m_window.programEnding()) {
            return false;
        }
        m_gate.setEnabled(false);
        const std::vector<qsizetype>* found = nullptr;
        m_trap.step(128, [&] { found = &matchingItems(line); });
        if (found != nullptr && !found->empty()) {
            giveLine(line, found->size(), path);
        }
        m_gate.setEnabled(true);
        return true;
    };
    return m_joiner.forEachLine(block, *m_sink, scanLine);
}

// The line goes to the sink once for every item found in it.
void TextSetRun::giveLine(QStringView line, size_t times, const QString& path) {
    for (size_t n = 0; n < times; ++n) {
        m_trap.step(130, [&] { m_sink->result(line, path); });
    }
}

void TextSetRun::giveLine(QByteArrayView line, size_t times, const QString& path) {
    if (!IsValidUtf8(line)) {
        giveLine(QStringView(DecodeSystemCodePage(line)), times, path);
        return;
    }
    for (size_t n = 0; n < times; ++n) {
        m_trap.step(130, [&] { m_sink->result(line, path); });
    }
}

// Items are compared as the list stands now; the automaton is rebuilt only when the list
// changed. Positions past the current end of the list, after removals, match nothing.
template <typename Line>
const std::vector<qsizetype>& TextSetRun::matchingItems(Line line) {
    if (!m_matcherBuilt || m_list.revision() != m_matcherRevision) {
        const qsizetype count = qMin(m_lastItem + 1, m_list.itemCount());
        QStringList items;
        items.reserve(count);
        for (qsizetype k = 0; k < count; ++k) {
            items.append(m_list.itemAt(k));
        }
        m_matcher = TextSetMatcher(items);
        m_matcherRevision = m_list.revision();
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

void RunTextSets(ExtractionContext& context, TextSetWindow& window, const QString& location) {
    TextSetRun(context, window, location).run();
}

}  // namespace tallowin
