#include "extract/linecommands.h"

#include "core/bytelinesearch.h"
#include "core/textsearch.h"
#include "extract/resultsink.h"

namespace tallowin {

namespace {

// Lines that contain, or do not contain, the search text. The text is taken from the run's
// description before the first file and after every yield (it can only change while events
// are handled), and folded once per change.
class TextTest final : public LineTest {
public:
    explicit TextTest(bool keepContaining) : m_keepContaining(keepContaining) {}

    bool refresh(const LiveRun& run) override {
        if (m_folded && run.revision() == m_revision) {
            return false;
        }
        m_revision = run.revision();
        const QString& now = run.current().text;
        // The same text as last time needs folding no more.
        if (m_folded && now == m_text) {
            return false;
        }
        m_needle = FoldedNeedle(now);
        m_search = ByteLineSearch(now);
        m_text = now;
        m_folded = true;
        return true;
    }

    bool accepts(QStringView line) override { return m_needle.occursIn(line) == m_keepContaining; }

    const FoldedNeedle* searchedText() const override { return &m_needle; }
    bool keepsContaining() const override { return m_keepContaining; }
    bool searchesBytes() const override { return m_folded && m_search.searchesBytes(); }
    bool nextContaining(QByteArrayView block, qsizetype from, ByteLine& line) override {
        return m_search.nextMatchingLine(block, from, line);
    }

private:
    bool m_keepContaining;
    QString m_text;
    FoldedNeedle m_needle;
    ByteLineSearch m_search{QStringView()};
    bool m_folded = false;
    quint64 m_revision = 0;
};

void ExtractLinesByText(ExtractionContext& context, const QString& location, bool keepContaining) {
    TextTest test(keepContaining);
    LineCommand command;
    command.location = location;
    command.lacksTexts = [](const RunDescription& run) { return run.text.isEmpty(); };
    command.lacksTextsMessage = kFillOutTextMessage;
    command.test = &test;
    ExtractionRun(context, command);
}

}  // namespace

void ExtractLinesContaining(ExtractionContext& context, const QString& location) {
    ExtractLinesByText(context, location, true);
}

void ExtractLinesNotContaining(ExtractionContext& context, const QString& location) {
    ExtractLinesByText(context, location, false);
}

}  // namespace tallowin
