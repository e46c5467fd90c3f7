#include "extract/linecommands.h"

#include "core/bytelinesearch.h"
#include "core/textsearch.h"
#include "extract/resultsink.h"

namespace tallowin {

namespace {

// Lines that contain, or do not contain, the search text. The text is taken anew after every
// yield (it can only change while events are handled) and folded once per change.
class TextTest final : public LineTest {
public:
    TextTest(SearchTextSource source, bool keepContaining)
        : m_source(std::move(source)), m_keepContaining(keepContaining) {}

    bool refresh() override {
        QString now = m_source();
        // The same shared text as last time needs no comparison at all.
        if (m_folded && (now.isSharedWith(m_text) || now == m_text)) {
            return false;
        }
        m_needle = FoldedNeedle(now);
        m_search = ByteLineSearch(now);
        m_text = std::move(now);
        m_folded = true;
        return true;
    }

    bool accepts(QStringView line) override {
        if (!m_folded) {
            refresh();
        }
        return m_needle.occursIn(line) == m_keepContaining;
    }

    const FoldedNeedle* searchedText() const override { return &m_needle; }
    bool keepsContaining() const override { return m_keepContaining; }
    bool searchesBytes() const override { return m_folded && m_search.searchesBytes(); }
    bool nextContaining(QByteArrayView block, qsizetype from, ByteLine& line) override {
        return m_search.nextMatchingLine(block, from, line);
    }

private:
    SearchTextSource m_source;
    bool m_keepContaining;
    QString m_text;
    FoldedNeedle m_needle;
    ByteLineSearch m_search{QStringView()};
    bool m_folded = false;
};

void ExtractLinesByText(ExtractionContext& context, const QString& location,
                        SearchTextSource searchText, bool keepContaining) {
    TextTest test(searchText, keepContaining);
    LineCommand command;
    command.location = location;
    command.mayRun = [searchText](ResultSink& sink) {
        if (searchText().isEmpty()) {
            sink.refusal(kFillOutTextMessage);
            return false;
        }
        return true;
    };
    command.test = &test;
    ExtractionRun(context, command);
}

}  // namespace

void ExtractLinesContaining(ExtractionContext& context, const QString& location,
                            SearchTextSource searchText) {
    ExtractLinesByText(context, location, std::move(searchText), true);
}

void ExtractLinesNotContaining(ExtractionContext& context, const QString& location,
                               SearchTextSource searchText) {
    ExtractLinesByText(context, location, std::move(searchText), false);
}

}  // namespace tallowin
