#include "extract/linecommands.h"

#include "core/casefold.h"

namespace tallowin {

namespace {

// The search text folded once per change: reading the text for every line costs a
// comparison, and folding happens only when the text differs from the last line's.
class ChangingNeedle final {
public:
    explicit ChangingNeedle(SearchTextSource source) : m_source(std::move(source)) {}

    bool occursIn(QStringView line) {
        QString now = m_source();
        // The same shared text as last time needs no comparison at all.
        if (!m_folded || (!now.isSharedWith(m_text) && now != m_text)) {
            m_needle = FoldedNeedle(now);
            m_text = std::move(now);
            m_folded = true;
        }
        return m_needle.occursIn(line);
    }

private:
    SearchTextSource m_source;
    QString m_text;
    FoldedNeedle m_needle;
    bool m_folded = false;
};

void ExtractLinesByText(ExtractionContext& context, const QString& location,
                        SearchTextSource searchText, bool keepContaining) {
    ChangingNeedle needle(searchText);
    LineCommand command;
    command.location = location;
    command.mayRun = [&context, searchText] {
        if (searchText().isEmpty()) {
            ShowMessage(context.platform, kFillOutTextMessage);
            return false;
        }
        return true;
    };
    command.accepts = [&needle, keepContaining](QStringView line) {
        return needle.occursIn(line) == keepContaining;
    };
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
