#include "extract/linecommands.h"

#include <memory>

#include "core/textmatcher.h"
#include "extract/resultsink.h"

namespace tallowin {

namespace {

// Lines that contain, or do not contain, the search text under the search options. The text
// and the options are taken from the run's description before the first file and after every
// yield (they can only change while events are handled), and prepared once per change; a
// regular expression changed into one that does not compile leaves the last one in use.
class TextTest final : public LineTest {
public:
    explicit TextTest(bool keepContaining) : m_keepContaining(keepContaining) {}

    bool refresh(const LiveRun& run) override {
        if (m_matcher != nullptr && run.revision() == m_revision) {
            return false;
        }
        m_revision = run.revision();
        const QString& now = run.current().text;
        const SearchOptions options = run.current().search;
        if (m_matcher != nullptr && now == m_text && options == m_matcher->options()) {
            return false;
        }
        auto matcher = std::make_shared<TextMatcher>(now, options);
        if (!matcher->isValid() && m_matcher != nullptr) {
            return false;
        }
        m_matcher = std::move(matcher);
        m_text = now;
        return true;
    }

    bool accepts(QStringView line) override {
        const LineMatch match = m_matcher->matchLine(line);
        m_undecided = match == LineMatch::Undecided;
        return !m_undecided && (match == LineMatch::Yes) == m_keepContaining;
    }
    bool lastLineUndecided() const override { return m_undecided; }
    bool mayLeaveUndecided() const override {
        return m_matcher != nullptr && m_matcher->options().regex;
    }

    std::shared_ptr<TextMatcher> searchedText() override { return m_matcher; }
    bool keepsContaining() const override { return m_keepContaining; }
    bool searchesBytes() const override {
        return m_matcher != nullptr && m_matcher->searchesBytes();
    }
    bool nextContaining(QByteArrayView block, qsizetype from, ByteLine& line) override {
        LineMatch match = LineMatch::No;
        const bool found = m_matcher->nextMatchingLine(block, from, line, match);
        m_undecided = found && match == LineMatch::Undecided;
        return found;
    }

private:
    bool m_keepContaining;
    QString m_text;
    std::shared_ptr<TextMatcher> m_matcher;
    bool m_undecided = false;
    quint64 m_revision = 0;
};

void ExtractLinesByText(ExtractionContext& context, const QString& location, bool keepContaining) {
    TextTest test(keepContaining);
    LineCommand command;
    command.location = location;
    command.lacksTexts = [](const RunDescription& run) { return run.text.isEmpty(); };
    command.lacksTextsMessage = kFillOutTextMessage;
    command.unusableText = [](const RunDescription& run) {
        return UnusableSearchText(run.text, run.search);
    };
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
